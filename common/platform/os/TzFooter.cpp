/*
 * Reads a TZ rule text from left to right and stores the names, offsets and change rules it finds.
 * Parse drives the grammar and asks one FooterReader for each element in turn; all elements share
 * its position and move it past what they match. Nothing is read twice, so the first element that
 * fails ends the parse. Success also needs the whole text to be consumed, and after a failure the
 * object is back at its defaults.
 */
#include "platform/os/TzFooter.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class FooterReader {
public:
    explicit FooterReader(const std::string& text) : m_text(text) {}
    bool AtEnd() const { return m_position >= m_text.size(); }
    // The '\0' given at the end is neither a digit nor a letter, so the digit loops below stop
    // there without a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_position]; }
    bool Accept(char c) {
        if (Peek() != c || AtEnd()) return false;
        ++m_position;
        return true;
    }

    // A name of at least three characters: letters, or in angle brackets letters, digits, "+", "-".
    bool Name(std::string& name) {
        name.clear();
        if (Accept('<')) {
            while (!AtEnd() && (IsAlpha(Peek()) || IsDigit(Peek()) || Peek() == '+' || Peek() == '-'))
                name.push_back(m_text[m_position++]);
            if (!Accept('>')) return false;
        } else {
            while (!AtEnd() && IsAlpha(Peek())) name.push_back(m_text[m_position++]);
        }
        // The brackets do not count towards the length: "<+03>-3" gives the name "+03", which just
        // passes.
        return name.size() >= 3;
    }

    // Up to three digits of hours, then ":mm" and ":ss" (two digits each, below 60).
    bool Clock(int32_t maxHours, int32_t& seconds) {
        int32_t hours = 0;
        int digits = 0;
        // Stopping after three digits keeps the value below 1000; a fourth digit stays unread and
        // makes the caller's next match fail.
        while (IsDigit(Peek()) && digits < 3) {
            hours = hours * 10 + (m_text[m_position++] - '0');
            ++digits;
        }
        if (digits == 0 || hours > maxHours) return false;
        int32_t minutes = 0, secs = 0;
        if (Accept(':')) {
            if (!TwoDigits(minutes) || minutes > 59) return false;
            if (Accept(':') && (!TwoDigits(secs) || secs > 59)) return false;
        }
        seconds = hours * 3600 + minutes * 60 + secs;
        return true;
    }

    bool Offset(int32_t& seconds) {
        bool negative = false;
        if (Accept('-')) {
            negative = true;
        } else {
            // A plus sign is optional and changes nothing, so the result is not needed.
            Accept('+');
        }
        if (!Clock(24, seconds)) return false;
        // "5" gives 18000, and "-5:30" gives -(18000 + 1800) = -19800.
        if (negative) seconds = -seconds;
        return true;
    }

    bool Number(int32_t minimum, int32_t maximum, int32_t& value) {
        value = 0;
        int digits = 0;
        while (IsDigit(Peek()) && digits < 4) {
            value = value * 10 + (m_text[m_position++] - '0');
            ++digits;
        }
        return digits > 0 && value >= minimum && value <= maximum;
    }

    bool RuleText(ZRN_TzFooter::Rule& rule) {
        // The fresh rule brings back the default time of 7200, which stands when no "/" follows.
        rule = ZRN_TzFooter::Rule();
        if (Accept('J')) {
            rule.m_kind = ZRN_TzFooter::ZRN_RULE_JULIAN_1;
            if (!Number(1, 365, rule.m_day)) return false;
        } else if (Accept('M')) {
            rule.m_kind = ZRN_TzFooter::ZRN_RULE_MONTH_WEEK_DAY;
            if (!Number(1, 12, rule.m_month) || !Accept('.') || !Number(1, 5, rule.m_week) || !Accept('.') ||
                !Number(0, 6, rule.m_weekday))
                return false;
        } else {
            rule.m_kind = ZRN_TzFooter::ZRN_RULE_JULIAN_0;
            if (!Number(0, 365, rule.m_day)) return false;
        }
        if (Accept('/')) {
            bool negative = false;
            if (Accept('-')) {
                negative = true;
            } else {
                Accept('+');
            }
            // The time may lie outside the named day: "M10.5.0/-1" gives -3600, an hour before its
            // midnight.
            if (!Clock(167, rule.m_time)) return false;
            if (negative) rule.m_time = -rule.m_time;
        }
        return true;
    }

private:
    bool TwoDigits(int32_t& value) {
        if (!IsDigit(Peek())) return false;
        value = m_text[m_position++] - '0';
        if (!IsDigit(Peek())) return false;
        value = value * 10 + (m_text[m_position++] - '0');
        return true;
    }

    const std::string& m_text;
    size_t m_position = 0;
};

}  // namespace

ZRN_Status ZRN_TzFooter::Parse(const std::string& text) {
    *this = ZRN_TzFooter();
    FooterReader in(text);
    bool ok = in.Name(m_standardName) && in.Offset(m_standardOffset);
    if (ok && !in.AtEnd()) {
        m_hasDaylight = true;
        ok = in.Name(m_daylightName);
        // With the sign positive to the west, an hour ahead is 3600 less: "EST5EDT" gives 18000 -
        // 3600 = 14400. It is set first because Offset overwrites it when the text has its own
        // value.
        m_daylightOffset = m_standardOffset - 3600;
        if (ok && in.Peek() != ',' && !in.AtEnd()) {
            ok = in.Offset(m_daylightOffset);
            m_daylightOffsetGiven = ok;
        }
        if (ok && in.Accept(',')) {
            m_hasRules = true;
            // Rules come as a pair; a start without an end is refused.
            ok = in.RuleText(m_start) && in.Accept(',') && in.RuleText(m_end);
        }
    }
    if (!ok || !in.AtEnd()) {
        std::wstring wide = ZRN_Utf8ToWide(text);
        ZRN_LOG(ZRN_LOG_ERROR, L"TZif - footer '%S' is not a TZ rule", wide.c_str());
        *this = ZRN_TzFooter();
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    return ZRN_STATUS_OK;
}
