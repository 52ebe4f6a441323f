#pragma once
#include <clocale>
#include <string>

// The C library's locale (every category) for a scope, put back at its end: the locale a program
// has after Qt's start-up took the user's (a UTF-8 one on the usual desktop). Only for code that
// no other thread runs meanwhile.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // False when the system has no such locale (the old one stays).
    bool IsSet() const { return m_set; }

private:
    std::string m_old;
    bool m_set = false;
};
