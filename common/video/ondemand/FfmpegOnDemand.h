#pragma once

// The FFmpeg libraries of a program that loads them when it first decodes. Linked in their place
// (see the CMake property ZRN_FFMPEG_ON_DEMAND), this library defines the FFmpeg functions that
// the program calls; each one loads its library on its first call and forwards to it. A program
// then starts without mapping the libraries' hundred dependencies. When a library cannot be
// loaded, its functions fail as FFmpeg fails (no object, a negative error, nothing done), and the
// log says so once.
class ZRN_FfmpegOnDemand {
public:
    enum ZRN_Library { ZRN_AVUTIL, ZRN_AVCODEC, ZRN_AVFORMAT, ZRN_SWSCALE, ZRN_LIBRARY_COUNT };

    // The address of a function of the library, loading it first; null when either is missing.
    static void* Symbol(ZRN_Library library, const char* name);
    // Whether the library was loaded (by this class or by anybody else in the process).
    static bool IsLoaded(ZRN_Library library);
    // The file name that is loaded for the library ("libavcodec.so.59": the major version of the
    // headers this build was compiled with).
    static const char* FileName(ZRN_Library library);
    // Tests only, before the program's first FFmpeg call: the library is loaded from this file name
    // instead.
    static void SetFileName(ZRN_Library library, const char* fileName);
};
