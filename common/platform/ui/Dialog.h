#pragma once
#include <QDialog>
#include <cstdint>
#include <map>
#include <string>
#include "core/Status.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/PreTranslateTarget.h"

class ZRN_Resources;

// A dialog or panel built from a dialog template by numeric id. Create builds the controls
// (ZRN_DialogBuilder) and then runs OnInitDialog, where the subclass fills and binds them.
// Every button sends its id as a command (ZRN_CommandTarget): IDOK runs OnOK, IDCANCEL (also the
// Escape key and closing the window) runs OnCancel; both end the dialog by default.
// A template with WS_CHILD makes a child widget of the parent given; any other a dialog window,
// of fixed size unless its style has WS_THICKFRAME.
class ZRN_Dialog : public QDialog, public ZRN_CommandTarget, public ZRN_PreTranslateTarget {
public:
    static constexpr int32_t ZRN_IDOK = 1;
    static constexpr int32_t ZRN_IDCANCEL = 2;

    explicit ZRN_Dialog(int32_t templateId, QWidget* parent = nullptr);

    // The resources the template comes from (default: the installed ones).
    void SetResources(const ZRN_Resources* resources) { m_resources = resources; }
    // A class of the window's own for one control (before Create).
    void SetControlCreator(int32_t id, ZRN_DialogBuilder::Creator creator);

    // Builds the window from its template, then OnInitDialog; a missing template or a failed
    // build answers its status (logged) and leaves the window empty.
    ZRN_Status Create(QWidget* parent = nullptr);
    // Create (when not done yet), then runs the dialog modally; the answer is the code EndDialog
    // was given (IDOK, IDCANCEL, ...), or -1 when the window could not be built.
    int DoModal();
    void EndDialog(int result);

    bool IsCreated() const { return m_created; }
    int32_t GetTemplateId() const { return m_templateId; }
    // The first control with the id, in template order; null when none.
    QWidget* GetDlgItem(int32_t id) const;
    template <class T>
    T* GetDlgItemAs(int32_t id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    std::wstring GetDlgItemText(int32_t id) const;
    void SetDlgItemText(int32_t id, const std::wstring& text);
    // Makes the push button with the id the default button (the one Enter presses); 0 for none.
    void SetDefaultButton(int32_t id);
    int32_t GetDefaultButton() const;

    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(ZRN_IDOK); }
    virtual void OnCancel() { EndDialog(ZRN_IDCANCEL); }

    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    // The page of the program's help that F1 opens while the dialog has the focus (a file of the
    // help folder, such as "find_devices.htm"); none by default, F1 then goes to the parent.
    void SetHelpPage(const std::wstring& page) { m_helpPage = page; }
    const std::wstring& GetHelpPage() const { return m_helpPage; }

    // Escape and closing the window come here.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int32_t m_templateId;
    const ZRN_Resources* m_resources = nullptr;
    ZRN_DialogBuilder::Creator MakeCreatorFor(int32_t id) const;
    std::map<int32_t, ZRN_DialogBuilder::Creator> m_creators;
    std::map<int32_t, QWidget*> m_items;
    bool m_created = false;
    std::wstring m_helpPage;
};
