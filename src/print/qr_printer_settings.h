#pragma once
// TQRPrinterSettings: a report's persistent wanted printer values, handed to
// the report printer through the TPrinterSettings setters when a report runs.

#include "print/paper_tables.h"

#include <cstdint>

namespace vistel::print {

class TQRPrinterSettings {
public:
    int Copies = 1;
    bool Duplex = false;
    int FirstPage = 0;
    int LastPage = 0;
    TQRBin OutputBin = TQRBin::First;
    TQRBin FirstPageOutputBin = TQRBin::First;
    TQRBin SecoundPageOutputBin = TQRBin::First;
    TQRPaperSize PaperSize = TQRPaperSize::A4;

    // Not published: -1 selects the platform's default printer.
    int PrinterIndex() const noexcept { return m_printerIndex; }
    void SetPrinterIndex(int index) noexcept { m_printerIndex = index; }

private:
    std::int32_t m_printerIndex = -1;
};

} // namespace vistel::print
