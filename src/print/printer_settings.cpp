/*
 * Copies values between the attached printer's device mode and plain fields. ReadFromPrinter
 * fetches the device names and device mode, then derives copies, bin, printing offsets, the
 * supported papers, the current paper and the measured page size. ApplyToPrinter writes the fields
 * into a freshly fetched device mode and hands it back to the printer. Paper and bin fields hold
 * table indexes, turned into driver codes by PaperCode and BinCode in both directions, and sizes
 * and offsets are kept in tenths of a millimetre. The copies, orientation, bin and paper setters
 * only accept values once a device mode has been read.
 */
#include "print/printer_settings.h"

#include "platform/printer.h"

#include <cmath>
#include <filesystem>

namespace vistel::print {

namespace {

// Text buffers of 128 bytes hold at most 127 characters.
std::string Buffer128(std::string s) {
    if (s.size() > 127) s.resize(127);
    return s;
}

// Round to nearest with ties to even (the default floating-point mode).
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int TableTenths(double mm) { return RoundEven(mm * 10.0); }

// Default (0) and Custom (120) have no table size, so their size comes from the PaperWidth and
// PaperLength fields; every other index uses the table.
bool IsTablePaper(int paper) { return paper != 0 && paper != kCustomPaper; }

} // namespace

// Without listed printers nothing is read, and the fields keep their previous values.
void TPrinterSettings::AttachDevicePrinter(platform::Printer* printer) {
    m_printer = printer;
    if (m_printer != nullptr && m_printer->HasPrinters()) ReadFromPrinter();
}

// Every bit of `flag` must be set, so a combined mask asks for all its fields at once; with no
// printer or no device mode read yet, nothing counts as supported.
bool TPrinterSettings::SupportsField(std::uint32_t flag) const noexcept {
    return m_printer != nullptr && DeviceMode != nullptr && (DeviceMode->dmFields & flag) == flag;
}

void TPrinterSettings::FetchNames() {
    std::string device, driver, port;
    m_printer->GetPrinter(device, driver, port, DeviceModeHandle);
    DeviceName = Buffer128(device);
    DriverName = Buffer128(driver);
    PortName = Buffer128(port);
}

void TPrinterSettings::ReadFromPrinter() {
    if (m_printer == nullptr) return;
    FetchNames();
    if (!DeviceModeHandle) FetchNames(); // the printer builds its driver defaults on the second request

    // The driver's file name, as the driver information gives its path.
    std::string driver = std::filesystem::path(m_printer->DriverPath()).filename().string();
    // The DriverName from FetchNames is replaced by the file name of the driver path, kept to 63
    // characters.
    if (driver.size() > 63) driver.resize(63);
    DriverName = driver;

    // SupportsField reads DeviceMode, so it must be set before any of the field checks below.
    DeviceMode = DeviceModeHandle.get();
    PixelsPerInchX = m_printer->PixelsPerInchX();
    PixelsPerInchY = m_printer->PixelsPerInchY();

    // A driver without a copies field gives 1.
    Copies = SupportsField(platform::DM_COPIES) ? DeviceMode->dmCopies : 1;

    OutputBin = 0;
    // The device's source code maps back to the first bin index with that code; an unknown code,
    // or a driver without the field, leaves bin 0.
    if (SupportsField(platform::DM_DEFAULTSOURCE)) {
        for (int i = 0; i < kBinCount; ++i) {
            if (BinCode(i) == DeviceMode->dmDefaultSource) {
                OutputBin = static_cast<std::uint16_t>(i);
                break;
            }
        }
    }

    LeftOffset = TopOffset = 0;
    // The offset comes in device pixels; pixels / dpi * 254 gives tenths of a millimetre, e.g. 100
    // px at 600 dpi is 42.33, stored as 42. A zero resolution skips the division and leaves 0.
    if (m_printer->HasPrinters() && PixelsPerInchX > 0 && PixelsPerInchY > 0) {
        const QPoint offset = m_printer->PrintingOffset();
        LeftOffset = RoundEven(static_cast<double>(offset.x()) / PixelsPerInchX * 254.0);
        TopOffset = RoundEven(static_cast<double>(offset.y()) / PixelsPerInchY * 254.0);
    }

    // Each driver code marks only the first index with that code; codes that no index uses are
    // ignored.
    PaperSupported.fill(false);
    const std::vector<std::int16_t> codes = m_printer->PaperCodes();
    const std::size_t considered = std::min<std::size_t>(codes.size(), 255); // the driver query holds 255 codes
    for (std::size_t k = 0; k < considered; ++k) {
        for (int i = 0; i < kPaperSizeCount; ++i) {
            if (PaperCode(i) == codes[k]) {
                PaperSupported[static_cast<std::size_t>(i)] = true;
                break;
            }
        }
    }

    // Default goes first because SetPaperSize(0) never fails; the device's paper replaces it only
    // if its index was marked supported above, so the list must be filled before this step.
    SetPaperSize(0);
    if (SupportsField(platform::DM_PAPERSIZE)) {
        for (int i = 0; i < kPaperSizeCount; ++i) {
            if (PaperCode(i) == DeviceMode->dmPaperSize) {
                SetPaperSize(i);
                break;
            }
        }
    }

    PaperWidth = PaperLength = 0;
    // The physical page in the same tenths as the offsets; for Default these are the sizes
    // PaperWidthValue and PaperLengthValue report.
    if (m_printer->HasPrinters() && PixelsPerInchX > 0 && PixelsPerInchY > 0) {
        const QSize size = m_printer->PhysicalPageSize();
        PaperWidth = RoundEven(static_cast<double>(size.width()) / PixelsPerInchX * 254.0);
        PaperLength = RoundEven(static_cast<double>(size.height()) / PixelsPerInchY * 254.0);
    }
}

// Works on a freshly fetched device mode, so it carries the driver's current values plus the
// fields written here.
void TPrinterSettings::ApplyToPrinter() {
    if (m_printer == nullptr) return;
    FetchNames();
    DeviceMode = DeviceModeHandle.get();
    if (DeviceMode == nullptr) return; // no printer: nothing to write into
    platform::DeviceMode& dm = *DeviceMode;

    // Only Custom writes explicit dimensions; for Custom the value functions return the stored
    // PaperLength and PaperWidth.
    if (PaperSize == kCustomPaper) {
        if (SupportsField(platform::DM_PAPERLENGTH)) {
            dm.dmFields |= platform::DM_PAPERLENGTH;
            dm.dmPaperLength = static_cast<std::int16_t>(PaperLengthValue());
        }
        if (SupportsField(platform::DM_PAPERWIDTH)) {
            dm.dmFields |= platform::DM_PAPERWIDTH;
            dm.dmPaperWidth = static_cast<std::int16_t>(PaperWidthValue());
        }
    }
    // Collate, copies, bin and orientation are written whether or not the driver flags them; paper
    // size only when supported and not Default, so Default leaves the driver's own paper.
    dm.dmFields |= platform::DM_COLLATE;
    dm.dmCollate = Collate ? 1 : 0;
    if (SupportsField(platform::DM_PAPERSIZE) && PaperSize != 0) {
        dm.dmFields |= platform::DM_PAPERSIZE;
        dm.dmPaperSize = PaperCode(PaperSize);
    }
    dm.dmFields |= platform::DM_COPIES;
    dm.dmCopies = static_cast<std::int16_t>(Copies);
    dm.dmFields |= platform::DM_DEFAULTSOURCE;
    dm.dmDefaultSource = BinCode(OutputBin);
    dm.dmFields |= platform::DM_ORIENTATION;
    dm.dmOrientation =
        Orientation == TPrinterOrientation::poLandscape ? platform::DMORIENT_LANDSCAPE : platform::DMORIENT_PORTRAIT;

    m_printer->SetPrinter(DeviceName, DriverName, PortName, DeviceModeHandle);
}

bool TPrinterSettings::SetCopies(int copies) {
    if (!SupportsField(platform::DM_COPIES)) return false;
    Copies = copies;
    return true;
}

bool TPrinterSettings::SetCollate(bool collate) {
    Collate = collate;
    return true;
}

bool TPrinterSettings::SetOrientation(TPrinterOrientation orientation) {
    if (!SupportsField(platform::DM_ORIENTATION)) return false;
    Orientation = orientation;
    return true;
}

bool TPrinterSettings::SetOutputBin(int bin) {
    if (!SupportsField(platform::DM_DEFAULTSOURCE) || bin < 0 || bin >= kBinCount) return false;
    OutputBin = static_cast<std::uint16_t>(bin);
    return true;
}

// Default is accepted without the supported check; other indexes need the mark set by
// ReadFromPrinter, so before the first read only Default is taken.
bool TPrinterSettings::SetPaperSize(int paper) {
    if (paper < 0 || paper >= kPaperSizeCount) return false;
    if (paper != 0 && !PaperSupported[static_cast<std::size_t>(paper)]) return false;
    PaperSize = static_cast<std::uint8_t>(paper);
    return true;
}

// Width and length only take a value while the paper is Custom, so Custom must be selected first.
bool TPrinterSettings::SetPaperWidth(int tenths) {
    if (PaperSize != kCustomPaper) return false;
    PaperWidth = tenths;
    return true;
}

bool TPrinterSettings::SetPaperLength(int tenths) {
    if (PaperSize != kCustomPaper) return false;
    PaperLength = tenths;
    return true;
}

int TPrinterSettings::PaperWidthValue() const noexcept {
    return IsTablePaper(PaperSize) ? TableTenths(PaperWidthMm(PaperSize)) : PaperWidth;
}

int TPrinterSettings::PaperLengthValue() const noexcept {
    return IsTablePaper(PaperSize) ? TableTenths(PaperLengthMm(PaperSize)) : PaperLength;
}

// Landscape swaps the sides: a portrait page 2100 wide and 2970 long reports width 2970 and length
// 2100.
int TPrinterSettings::PageWidth() const noexcept {
    return Orientation == TPrinterOrientation::poLandscape ? PaperLengthValue() : PaperWidthValue();
}

int TPrinterSettings::PageLength() const noexcept {
    return Orientation == TPrinterOrientation::poLandscape ? PaperWidthValue() : PaperLengthValue();
}

// The fetched mode is not used; passing null resets the printer's device mode to the driver
// defaults before ReadFromPrinter reads them.
void TPrinterSettings::SelectPrinter(int index) {
    if (m_printer == nullptr || !m_printer->HasPrinters()) return;
    m_printer->SetPrinterIndex(index);
    std::string device, driver, port;
    platform::DeviceModeHandle mode;
    m_printer->GetPrinter(device, driver, port, mode);
    m_printer->SetPrinter(device, driver, port, nullptr); // back to the driver's defaults
    ReadFromPrinter();
}

// If SetOutputBin refuses the bin, the previous OutputBin is applied; the settings are written
// either way.
void TPrinterSettings::PrepareFirstJob() {
    SetOutputBin(FirstPageBin);
    ApplyToPrinter();
}

void TPrinterSettings::PrepareSecondJob() {
    SetOutputBin(SecondPageBin);
    ApplyToPrinter();
}

} // namespace vistel::print
