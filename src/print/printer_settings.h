#pragma once
// TPrinterSettings: the report printer's working copy of one printer's device
// mode. It reads the printer's values into plain fields, lets callers change
// them through setters that silently refuse what the driver does not offer,
// and writes them back into the device mode at the start of a print job.

#include "platform/device_mode.h"
#include "print/paper_tables.h"

#include <array>
#include <cstdint>
#include <string>

namespace vistel::platform {
class Printer;
}

namespace vistel::print {

enum class TPrinterOrientation { poPortrait = 0, poLandscape = 1 };

class TPrinterSettings {
public:
    TPrinterSettings() = default;

    // Stores the printer (not owned) and reads it when it lists printers.
    void AttachDevicePrinter(platform::Printer* printer);
    platform::Printer* DevicePrinter() const noexcept { return m_printer; }

    bool SupportsField(std::uint32_t flag) const noexcept;
    void ReadFromPrinter();
    void ApplyToPrinter();

    // Each returns whether the value was taken.
    bool SetCopies(int copies);
    bool SetCollate(bool collate);
    bool SetOrientation(TPrinterOrientation orientation);
    bool SetOutputBin(int bin);
    bool SetPaperSize(int paper);
    bool SetPaperWidth(int tenths);
    bool SetPaperLength(int tenths);
    void SetFirstPageBin(int bin) { FirstPageBin = static_cast<std::uint16_t>(bin); }
    void SetSecondPageBin(int bin) { SecondPageBin = static_cast<std::uint16_t>(bin); }

    // Paper size in 0.1 mm: the table value for a table paper, the measured
    // or custom size for Default and Custom.
    int PaperWidthValue() const noexcept;
    int PaperLengthValue() const noexcept;
    // The page as it lies in the current orientation, in 0.1 mm.
    int PageWidth() const noexcept;
    int PageLength() const noexcept;

    // Selecting a printer by index: only when printers exist. The printer's
    // device mode goes back to the driver's defaults, then it is read again.
    void SelectPrinter(int index);
    // Start of a job on the printer: the first-page bin, applied.
    void PrepareFirstJob();
    // Whether the first page break of a run starts a second job fed from
    // the second-page bin; PrepareSecondJob selects and applies that bin.
    bool SecondJobNeeded() const noexcept { return FirstPageBin != SecondPageBin; }
    void PrepareSecondJob();

    std::string DeviceName;
    std::string DriverName;
    std::string PortName;
    platform::DeviceModeHandle DeviceModeHandle;
    platform::DeviceMode* DeviceMode = nullptr;
    int Copies = 0;
    bool Collate = false;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    std::uint16_t OutputBin = 0;
    std::uint16_t FirstPageBin = 0;
    std::uint16_t SecondPageBin = 0;
    std::uint8_t PaperSize = static_cast<std::uint8_t>(TQRPaperSize::A4);
    std::array<bool, kPaperSizeCount> PaperSupported{};
    int PaperWidth = 0;
    int PaperLength = 0;
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
    int TopOffset = 0;
    int LeftOffset = 0;

private:
    void FetchNames();

    platform::Printer* m_printer = nullptr;
};

} // namespace vistel::print
