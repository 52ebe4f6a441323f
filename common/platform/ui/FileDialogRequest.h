#pragma once
#include <cstdint>
#include <string>

// What a file dialog is asked for and what it answers.
class ZRN_FileDialogRequest {
public:
    std::wstring m_title;
    // Filters in the form "Description (*.ext)|*.ext|All Files (*.*)|*.*||".
    std::wstring m_filter;
    // Added to a chosen name without one, e.g. "zovcfg" or ".zovcfg".
    std::wstring m_defaultExtension;
    // The folder to start in (may be empty).
    std::wstring m_folder;
    // In: the name offered; out: the chosen path.
    std::wstring m_fileName;
    // Save dialogs: ask before overwriting an existing file.
    bool m_overwritePrompt = true;
};
