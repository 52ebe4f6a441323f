#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "comm/Message.h"

class ZRN_Buffer;
class ZRN_LogSite;

// The base of every protocol codec: one exchange on a link. It owns the 4096-byte frame buffer
// with big-endian and variable-length writers and readers, and the operations through which the
// transport drives any codec: build the frame, find the next frame in received bytes, parse it,
// check that it answers the request, drop bytes. Run puts the message on its link's transport,
// unless a message sequence holds the link (then it waits in the link's held-off queue).
class ZRN_MessagePhysical : public ZRN_Message {
public:
    static constexpr uint32_t BUFFER_SIZE = 4096;

    ZRN_MessagePhysical();
    ~ZRN_MessagePhysical() override;

    // Runs the message at once on this thread when its parent runs its children off the Worker
    // (ZRN_MessageParent) and the Worker has nothing pending; otherwise as every message.
    ZRN_Status Start(uint32_t linkKey) override;
    ZRN_Status Run() override;
    uint32_t GetTimeout() override;
    ZRN_Status Reset() override;

    // Queues the message on its link's transport without the link-holding test (device side).
    virtual ZRN_Status Send();
    // A codec's own frame-length step; 202 here.
    virtual ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                             uint32_t& bytesNeeded, uint32_t& minimumLength);
    // Finds the next frame in the receive buffer: 0 with needed 0 and the frame's length (0 = all)
    // when a frame starts at the front, 0 with the bytes still missing, 202 without a finder.
    virtual ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                       uint32_t& frameLength) = 0;
    virtual ZRN_Status GenerateRawSendBuffer();
    virtual ZRN_Status ParseRawReadBufferForAResponse();
    virtual ZRN_Status ParseRawReadBufferForARequest();
    // A response partway through a frame longer than the frame buffer (an HTTP body) may take the
    // link's next bytes itself, in pieces as large as the link holds: GetReadArea names where the
    // transport reads them to and how many the response takes at most (false, the default: they
    // go through the frame buffer), and ParseReadArea parses the count that was read there as
    // ParseRawReadBufferForAResponse parses the frame buffer (202 here).
    virtual bool GetReadArea(uint8_t*& area, uint32_t& room);
    virtual ZRN_Status ParseReadArea(uint32_t count);
    // 306 when the adopted response does not answer this request.
    virtual ZRN_Status ValidateResponse();
    // True for a received message after which the peer closes the link (an HTTP answer with
    // "Connection: close"), or after which the link is of no further use (an HTTP answer that
    // could not be read, whose end on the connection is unknown): the transport then closes the
    // link and connects afresh for the next message.
    virtual bool IsCloseAfterResponse() const { return false; }
    // True for a codec whose answers carry no mark of the request they answer, so that only their
    // order on a connection pairs them (HTTP/1.1 on a kept-alive connection, the one-byte replies
    // of a serial block transfer). On a connection link the transport then closes the connection
    // after an exchange that ended without the whole of its answer (a time-out, an answer cut
    // short or unreadable) before anything more goes out on it: the late answer, or its rest, can
    // then reach neither a later request nor this one's next try. A serial line cannot be closed
    // on its late answer: there the transport drops what the line holds before each try of such
    // a request goes out (what came before it answers no part of it), and after such an exchange
    // reads and drops what comes until the line has been quiet for the request's time-out, as an
    // XMODEM sender purges its line, before anything more goes out.
    virtual bool IsAnswerPairedByOrder() const { return false; }
    // False for a codec whose received messages are framed as a whole (an HTTP answer by its
    // head): its 301 ends the read instead of dropping one byte and parsing again.
    virtual bool IsResyncOnBadMessage() const { return true; }
    // Asked by the transport when an exchange failed (not by time-out): true when the codec has
    // prepared the message to be sent once more (an answer to an authentication challenge).
    virtual bool RetryAfterFailure(ZRN_Status) { return false; }
    virtual bool IsRequestComplete();
    virtual bool IsResponseComplete();
    // Logs what is dropped (at most 64 bytes shown, in the dump form), then DropBytes.
    virtual ZRN_Status ThrowAwayBuffer(bool text, uint8_t* data, uint32_t& count, uint32_t n);
    // Removes n bytes from the front of a byte buffer (zero-filling what is freed).
    virtual ZRN_Status DropBytes(uint8_t* data, uint32_t& count, uint32_t n);

    // How the log shows the bytes of this message's exchange. Every site that dumps them (the
    // frame written, the bytes read while this request waits, bytes thrown away) goes through
    // DumpBytes, which follows the message's dump form:
    //   ZRN_DUMP_AS_SENT  the bytes as they are (the default);
    //   ZRN_DUMP_NONE     no bytes, only their count ("<not shown>");
    //   ZRN_DUMP_MASKED   the copy that MaskDumpBytes makes (secrets replaced, same length).
    // A codec sets the form while it builds or parses a frame that carries secrets (passwords,
    // keys, communities); Reset puts AS_SENT back. The bytes received for a request are shown in
    // the request's form, so a request that asks for a secret sets it before it is sent.
    enum ZRN_eDumpForm : int32_t {
        ZRN_DUMP_AS_SENT = 0,
        ZRN_DUMP_NONE = 1,
        ZRN_DUMP_MASKED = 2,
    };
    void SetDumpForm(ZRN_eDumpForm form) { m_dumpForm = form; }
    ZRN_eDumpForm GetDumpForm() const { return m_dumpForm; }
    // The copy of bytes about to be shown (a whole frame or one piece of it), of the same length,
    // with every secret byte replaced. The base copies them unchanged.
    virtual void MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const;
    // Logs the bytes as one dump entry (hex, or text for a text protocol) at the caller's site
    // and category, in the message's dump form.
    void DumpBytes(const ZRN_LogSite& site, uint32_t category, const uint8_t* data, uint32_t length) const;

    // Raw buffer.
    const uint8_t* GetRawBuffer() const { return m_raw; }
    uint8_t* GetRawBuffer() { return m_raw; }
    uint32_t GetByteCount() const { return m_byteCount; }
    uint32_t GetReadIndex() const { return m_readIndex; }
    // Moves the read index (a codec reading its own frame again); at most the byte count.
    void SetReadIndex(uint32_t index) { m_readIndex = index < m_byteCount ? index : m_byteCount; }
    // Empties the buffer and zeroes every byte it held since it was last cleared. A codec that
    // writes through GetRawBuffer keeps its bytes within the byte count it then sets.
    void ClearRawBuffer();
    ZRN_Status SetRawBuffer(const uint8_t* data, uint32_t n);
    ZRN_Status SetRawByteCount(uint32_t n);
    uint32_t BytesLeftToRead() const;

    // Writers (append at the byte count; never past 4096 bytes: 200).
    ZRN_Status WriteUint8(uint32_t value);
    ZRN_Status WriteUint16(uint32_t value);
    ZRN_Status WriteUint32(uint32_t value);
    ZRN_Status WriteVarUint(uint32_t value);
    ZRN_Status WriteBytes(const void* data, uint32_t n);
    ZRN_Status WriteString(const char* text);
    // Each character as one byte (a character above 255 fails with 105, the bytes before it written).
    ZRN_Status WriteWString(const wchar_t* text);
    ZRN_Status WriteWString(std::wstring_view text);
    ZRN_Status WriteFromBuffer(ZRN_Buffer* buffer, uint32_t& n);
    ZRN_Status InsertUint8(uint32_t& position, uint32_t value);

    // Readers (a read past the byte count leaves the index past the end: 105).
    ZRN_Status ReadUint8(uint8_t& value);
    ZRN_Status ReadInt8(int8_t& value);
    ZRN_Status ReadChar(char& value);
    ZRN_Status ReadUint32(uint32_t& value);
    ZRN_Status ReadInt32(int32_t& value);
    ZRN_Status ReadVarUint(uint32_t& value);
    ZRN_Status ReadBytes(void* target, uint32_t n);
    ZRN_Status ReadString(std::string& text, uint32_t n);
    // Drops n bytes from the front of a receive buffer without a log line.
    ZRN_Status DiscardBytes(uint8_t* data, uint32_t& count, uint32_t n);

    uint32_t GetGapTimeout() const { return m_gapTimeout; }
    void SetGapTimeout(uint32_t ms) { m_gapTimeout = ms; }
    void SetTimeoutOverride(uint32_t ms) {
        m_timeoutOverride = ms;
        m_timeoutOverrideSet = true;
    }
    bool GetTimeoutOverrideSet() const { return m_timeoutOverrideSet; }
    uint32_t GetTimeoutOverride() const { return m_timeoutOverride; }
    void ClearTimeoutOverride() {
        m_timeoutOverride = 0;
        m_timeoutOverrideSet = false;
    }

private:
    bool TakeByte(uint8_t& value);
    // Every change of the byte count other than a write goes through here.
    void SetByteCount(uint32_t n);

    uint8_t m_raw[BUFFER_SIZE];
    uint32_t m_byteCount = 0;
    // The buffer's bytes from the larger of this and the byte count on are zero.
    uint32_t m_rawExtent = 0;
    uint32_t m_readIndex = 0;
    uint32_t m_gapTimeout = 0;
    bool m_timeoutOverrideSet = false;
    uint32_t m_timeoutOverride = 0;
    ZRN_eDumpForm m_dumpForm = ZRN_DUMP_AS_SENT;
};
