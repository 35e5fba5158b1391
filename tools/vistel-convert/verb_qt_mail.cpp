// vistel-convert mail FILE.brp: what the preview window's Mail button does,
// without a window. The report is handed to the user's mail client under its
// own name; the result text is printed instead of shown in a box.
#include "mail/mail_click.h"
#include "mail/send_mail.h"
#include "verb.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

int RunMail(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("usage: mail FILE.brp");
    const QFileInfo report(QString::fromStdString(args[0]));
    if (!report.isFile()) throw std::runtime_error("Datei nicht gefunden: " + args[0]);

    bool failed = false;
    const auto previous = vistel::mail::SetMailPresenter([&](vistel::mail::MailNotice kind, const QString& text) {
        std::printf("%s\n", text.toUtf8().constData());
        failed = kind == vistel::mail::MailNotice::Error;
    });
    vistel::mail::MailClickContext context;
    context.reportName = report.completeBaseName(); // the title an opened report gets
    context.startFolder = QDir::currentPath();
    const std::filesystem::path source = report.absoluteFilePath().toStdString();
    context.saveReport = [source](const QString& path) {
        std::filesystem::copy_file(source, path.toStdString());
    };
    try {
        vistel::mail::MailClick(context);
    } catch (...) {
        vistel::mail::SetMailPresenter(previous);
        throw;
    }
    vistel::mail::SetMailPresenter(previous);
    vistel::mail::RemoveMailCopiesStillHeld();
    return failed ? 1 : 0;
}

const vistel::convert::Verb kMail{{"mail", "mail FILE.brp", "hand a report to the mail client as the Mail button does",
                                   &RunMail}};

} // namespace
