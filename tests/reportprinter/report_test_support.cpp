/*
 * Test helpers that give each test a Qt application, install an in-memory print system for a
 * scope, capture posted messages and fill a printer with numbered pages. ScopedPrintSystem saves
 * the current print system when it is built and restores it when it is destroyed. It resets the
 * application printer both times, so that printer follows whichever system is installed. OfficeRig
 * first makes sure the application exists, then adds one default destination to a fresh memory
 * system, and only then installs that system.
 */
#include "report_test_support.h"

#include "platform/posted_message.h"
#include "platform/printer.h"

#include <QGuiApplication>

#include <regex>

namespace vistel::reportprinter::test {

// The argument storage is static because the application object keeps using argc and argv after
// construction. Only the first call creates the application, and it is never deleted.
void App() {
    static int argc = 1;
    static char name[] = "reportprinter_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

ScopedPrintSystem::ScopedPrintSystem(std::shared_ptr<platform::PrintSystem> system)
    : m_previous(platform::CurrentPrintSystem()) {
    platform::SetCurrentPrintSystem(std::move(system));
    platform::ResetApplicationPrinter();
}

ScopedPrintSystem::~ScopedPrintSystem() {
    platform::SetCurrentPrintSystem(m_previous);
    platform::ResetApplicationPrinter();
}

OfficeRig::OfficeRig() : system(std::make_shared<platform::MemoryPrintSystem>()) {
    App();
    system->AddDestination(platform::MemoryPrintSystem::OfficePrinter("Office"), true);
    scope = std::make_unique<ScopedPrintSystem>(system);
}

bool MessageWindow::event(QEvent* e) {
    // Posted messages are recorded and marked handled; every other event goes to the default
    // QObject handling.
    if (const auto* m = platform::AsPostedMessage(e)) {
        messages.push_back({m->message(), m->wParam()});
        return true;
    }
    return QObject::event(e);
}

// Returns the wParam of each recorded message with this number, in arrival order, or an empty
// vector if none match.
std::vector<std::intptr_t> MessageWindow::Params(std::uint32_t number) const {
    std::vector<std::intptr_t> out;
    for (const auto& m : messages) {
        if (m.number == number) out.push_back(m.wParam);
    }
    return out;
}

void RecordPages(TQRPrinter& printer, int pages) {
    printer.StartRecording();
    for (int i = 1; i <= pages; ++i) {
        printer.NewPage();
        emf::Canvas* c = printer.Canvas();
        emf::Font font;
        font.name = "Arial";
        font.size = 14;
        c->setFont(font);
        c->textOut(printer.ToDeviceX(200), printer.ToDeviceY(200), "Seite " + std::to_string(i));
        c->setBrush({emf::kWhite, emf::BrushStyle::Clear});
        c->rectangle({printer.ToDeviceX(100), printer.ToDeviceY(100), printer.ToDeviceX(2000), printer.ToDeviceY(2870)});
    }
    printer.FinishRecording();
}

// The pattern needs one character after "/Page" that is not 's', so "/Pages" tree nodes are not
// counted. A page object that ends exactly at the end of the data has no such character and is not
// counted.
int PdfPageCount(const std::vector<std::uint8_t>& pdf) {
    const std::string text(pdf.begin(), pdf.end());
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

} // namespace vistel::reportprinter::test
