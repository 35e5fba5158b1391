#pragma once
// TVistel: the start window. A fixed 634 × 471 information panel over a
// background picture: version, two advertising paragraphs with links, the two
// settings (file-type association and mail option, kept in the key store),
// "Reportansicht starten" and "Programm beenden".

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/version_label.h"
#include "platform/key_store.h"

#include "engine/report.h"
namespace vistel::preview {
class TQRStandardPreview;
}
namespace vistel::reportprinter {
class TQRPrinter;
}

namespace vistel::app {

// A label that reports mouse clicks (the start window's links and captions).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The start window's fixed texts that are ours to choose.
struct StartTexts {
    static const QString kCaption;
    static const QString kSlogan;
    static const QString kMaintenanceParagraph;
    static const QString kTradeParagraph;
    static const QString kMaintenanceAddress;  // without scheme
    static const QString kTradeAddress;        // without scheme
    static const QString kFooter;
};

class TVistel : public QWidget {
    Q_OBJECT
public:
    // `arguments` are the command-line arguments after the program name.
    explicit TVistel(QStringList arguments = {}, QWidget* parent = nullptr);
    ~TVistel() override;

    // Part of program start and showing (also callable by tests).
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // File type and mail option.
    void RegisterFileType();
    void UnregisterFileType();
    void RefreshAssociation();
    void LoadMailOption();
    void SaveMailOption();
    void CheckBox2Click();
    void Label1Click();
    void CheckBox1Click();
    void Label2Click();

    // Opening reports.
    void OpenCommandLineReport();
    void Button1Click();
    void ShowPreviewWindow(reportprinter::TQRPrinter* printer);
    void Label5Click();
    void Label6Click();
    void Label10Click();

    bool Associated() const { return m_associated; }
    bool MailViewer() const { return m_mailViewer; }
    bool Updating() const { return m_updating; }
    const QString& ReportExt() const { return m_reportExt; }
    const QString& ExeName() const { return m_exeName; }
    const QString& FileTypeName() const { return m_fileTypeName; }
    const QString& IconSpec() const { return m_iconSpec; }
    const QString& ParamFile() const { return m_paramFile; }
    preview::TQRStandardPreview* PreviewForm() const;
    engine::TBRReport* Report() const { return m_report; }

    // Controls, by their names.
    QLabel *Image1, *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13;
    QCheckBox *CheckBox1, *CheckBox2;
    QFrame *Shape1, *Shape2, *Shape3;
    QPushButton* Button1;
    TVersionLabel* VersionLabel1;

    static constexpr int kClientWidth = 634;
    static constexpr int kClientHeight = 471;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void OpenAddress(const QString& address);
    engine::TBRReport* NewReport();

public:
    // Closes every preview window and frees the reports (program end).
    void CloseReports();

private:

    QStringList m_arguments;
    std::unique_ptr<platform::Registry> m_registry;
    QString m_reportExt, m_exeName, m_fileTypeName, m_iconSpec, m_paramFile;
    bool m_updating = false;
    bool m_associated = false;
    bool m_mailViewer = false;
    bool m_shown = false;
    bool m_closing = false;
    QPointer<QWidget> m_previewForm;
    std::vector<std::unique_ptr<engine::TBRReport>> m_reports;  // freed at program end  // the window frees itself when closed
    engine::TBRReport* m_report = nullptr;
};

// The per-user key of the mail option and its value name.
inline constexpr const char* kOptionsKey = "\\SOFTWARE\\NORVELL\\Brindle\\Diruzedezu";
inline constexpr const char* kMailOptionValue = "MailEXE";

} // namespace vistel::app
