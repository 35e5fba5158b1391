#pragma once
// Shared by the report printer tests: an application object, an in-memory
// print system installed as the process's one, a window that collects posted
// messages, and a small recorded report.

#include "platform/memory_print_system.h"
#include "reportprinter/qr_printer.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace vistel::reportprinter::test {

void App();

// Installs print system for the lifetime of the object (and a fresh
// application printer), then puts the previous one back.
class ScopedPrintSystem {
public:
    explicit ScopedPrintSystem(std::shared_ptr<platform::PrintSystem> system);
    ~ScopedPrintSystem();

private:
    std::shared_ptr<platform::PrintSystem> m_previous;
};

// A memory print system with the office printer ("Office", default) installed.
struct OfficeRig {
    std::shared_ptr<platform::MemoryPrintSystem> system;
    std::unique_ptr<ScopedPrintSystem> scope;
    OfficeRig();
};

struct Message {
    std::uint32_t number;
    std::intptr_t wParam;
};

class MessageWindow : public QObject {
public:
    std::vector<Message> messages;
    bool event(QEvent* e) override;
    std::vector<std::intptr_t> Params(std::uint32_t number) const;
};

// Records pages, each with a title line "Seite N" and a frame, to the pages.
void RecordPages(TQRPrinter& printer, int pages);

int PdfPageCount(const std::vector<std::uint8_t>& pdf);

} // namespace vistel::reportprinter::test
