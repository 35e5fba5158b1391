/*
 * Registers, before any window exists, the factory that builds and shows a standard preview for a
 * report printer, the preview's mail command and the mail probe. EndProgramModules removes mail
 * copies still held at the end.
 */
#include "app/program_start.h"

#include "mail/email.h"
#include "mail/mail_click.h"
#include "platform/program_paths.h"
#include "preview/preview_printer.h"
#include "preview/qr_printer_link.h"
#include "preview/standard_preview.h"
#include "reportprinter/qr_printer.h"

namespace vistel::app {

void StartProgramModules() {
    // A new preview window starts with an empty mail recipient.
    reportprinter::InstallStandardPreviewFactory(
        [](reportprinter::TQRPrinter& printer, bool showExport, bool showOpen, bool showSetup, bool showMail) {
            mail::ResetMailRecipient();
            preview::CreateStandardPreview(printer, showExport, showOpen, showSetup, showMail)->ShowPreview();
        });
    preview::TQRStandardPreview::SetMailCommand([](preview::TQRStandardPreview& window) {
        preview::PreviewPrinter* printer = window.Printer();
        // A preview without a printer has no report to mail, so the command does nothing.
        if (!printer) return;
        mail::MailClickContext context;
        // The mail takes the printer's job title as report name and the program's folder as start
        // folder; saving the report file is left to the printer.
        context.reportName = printer->JobTitle();
        context.saveReport = [printer](const QString& path) { printer->SaveReportFile(path); };
        context.startFolder = QString::fromStdString(platform::ProgramPath());
        context.parent = &window;
        mail::MailClick(context);
    });
    mail::RunMailProbe();
}

void EndProgramModules() { mail::RemoveMailCopiesStillHeld(); }

} // namespace vistel::app
