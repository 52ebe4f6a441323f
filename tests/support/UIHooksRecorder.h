#pragma once
#include <QFont>
#include <deque>
#include <string>
#include <vector>
#include "platform/ui/UIHooks.h"

// Answers the program's questions in tests and records them: message boxes (each with its help
// page) get the answers queued (IDOK when none is), file dialogs the paths queued (cancelled when
// none is), colour and font dialogs their queued answers; URL and help requests and wait cursors
// are counted.
// Installed for its life.
class UIHooksRecorder : public ZRN_UIHooks {
public:
    struct Box {
        std::wstring text;
        std::wstring caption;
        uint32_t type;
        // The page F1 opens in the box; empty when none.
        std::wstring helpPage;
    };

    UIHooksRecorder() { ZRN_UIHooks::Install(this); }
    ~UIHooksRecorder() override { ZRN_UIHooks::Install(nullptr); }
    UIHooksRecorder(const UIHooksRecorder&) = delete;
    UIHooksRecorder& operator=(const UIHooksRecorder&) = delete;

    int MessageBox(QWidget*, const std::wstring& text, const std::wstring& caption, uint32_t type,
                   const std::wstring& helpPage) override {
        boxes.push_back({text, caption, type, helpPage});
        if (boxAnswers.empty()) return ZRN_IDOK;
        int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    bool GetOpenFileName(QWidget*, ZRN_FileDialogRequest& request) override { return AnswerFile(request, false); }
    bool GetSaveFileName(QWidget*, ZRN_FileDialogRequest& request) override { return AnswerFile(request, true); }
    bool ChooseColor(QWidget*, uint32_t& color) override {
        colorRequests.push_back(color);
        if (colorAnswers.empty()) return false;
        color = colorAnswers.front();
        colorAnswers.pop_front();
        return true;
    }
    bool ChooseFont(QWidget*, QFont& font) override {
        fontRequests.push_back(font);
        if (fontAnswers.empty()) return false;
        font = fontAnswers.front();
        fontAnswers.pop_front();
        return true;
    }
    bool OpenUrl(const std::wstring& url) override {
        urls.push_back(url);
        return true;
    }
    bool ShowHelp(const std::wstring& page) override {
        helpPages.push_back(page);
        return true;
    }
    void BeginWaitCursor() override {
        ++waitCursorBegins;
        ++waitCursorDepth;
    }
    void EndWaitCursor() override { --waitCursorDepth; }

    std::vector<Box> boxes;
    std::deque<int> boxAnswers;
    struct FileRequest {
        ZRN_FileDialogRequest request;
        bool save;
    };
    std::vector<FileRequest> fileRequests;
    std::deque<std::wstring> fileAnswers;
    std::vector<uint32_t> colorRequests;
    std::deque<uint32_t> colorAnswers;
    std::vector<QFont> fontRequests;
    std::deque<QFont> fontAnswers;
    std::vector<std::wstring> urls;
    std::vector<std::wstring> helpPages;
    int waitCursorBegins = 0;
    int waitCursorDepth = 0;

private:
    bool AnswerFile(ZRN_FileDialogRequest& request, bool save) {
        fileRequests.push_back({request, save});
        if (fileAnswers.empty()) return false;
        request.m_fileName = fileAnswers.front();
        fileAnswers.pop_front();
        return true;
    }
};
