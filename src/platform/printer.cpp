/*
 * Implements the printer object on top of a PrintSystem. It keeps a destination list with a
 * selected index, a lazily read DestinationInfo for the selected destination, and a device-mode
 * block that GetPrinter builds from that info when none is set. PaperOf derives the page from the
 * mode and the destination's matching media, and the geometry methods convert it from 0.01 mm to
 * device pixels. BeginDoc spools pages through a QPainter on a QPdfWriter into a temporary PDF.
 * EndDoc submits that file with options taken from the mode, and Abort discards it.
 */
#include "platform/printer.h"

#include "platform/paper_table.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vistel::platform {

namespace {

// 0.01 mm to device pixels at dpi, rounded to nearest.
int HundredthsToPixels(int hundredths, int dpi) {
    // An inch is 2540 hundredths of a millimetre: 21000 at 300 dpi is 21000 * 300 / 2540 = 2480.3,
    // so 2480 pixels.
    return static_cast<int>(std::lround(static_cast<double>(hundredths) * dpi / 2540.0));
}

// Saturates to the int16 range of device-mode fields, so 40000 becomes 32767 instead of wrapping.
std::int16_t Clamp16(long v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<std::int16_t>(v);
}

// The paper a device mode asks for, portrait, in 0.01 mm with its margins.
struct Paper {
    int width = 0;
    int length = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string media; // the destination's name for it, when it offers it
};

} // namespace

// State of one running job. Members are destroyed in reverse order: the painter goes before the
// writer it paints on, and the writer before its spool file, which is removed with the job.
struct Printer::Job {
    std::string destination;
    QTemporaryFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    int pageNumber = 0;
    QPoint offset;
    double yRatio = 1.0; // horizontal over vertical resolution
    PrintJobOptions options;
};

Printer::Printer(std::shared_ptr<PrintSystem> system) : m_system(std::move(system)) { Refresh(); }

Printer::~Printer() { Abort(); }

void Printer::Refresh() {
    // Only an explicit selection is remembered by name. A printer that merely followed the default
    // keeps following the new default.
    std::string selected = m_names.empty() || m_index < 0 ? std::string() : m_names[static_cast<std::size_t>(m_index)];
    m_names = m_system ? m_system->Destinations(m_defaultIndex) : std::vector<std::string>{};
    m_index = -1;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // The selection is found again by name, so a destination that moved in the list stays
        // selected. When the destination is gone, m_index stays -1 and its device mode is dropped.
        if (!selected.empty() && m_names[i] == selected) m_index = static_cast<int>(i);
    }
    if (m_index < 0) m_mode.reset();
    ResetInfo();
}

int Printer::PrinterIndex() const noexcept {
    if (m_names.empty()) return -1;
    if (m_index >= 0) return m_index;
    // A default index outside the list falls back to 0: with three names and m_defaultIndex 5 the
    // result is 0.
    return m_defaultIndex >= 0 && m_defaultIndex < static_cast<int>(m_names.size()) ? m_defaultIndex : 0;
}

void Printer::SetPrinterIndex(int index) {
    // -1 is turned into an explicit index, so from then on the selection no longer follows a
    // changed default on Refresh.
    if (index == -1) index = m_defaultIndex >= 0 ? m_defaultIndex : 0;
    if (index < 0 || index >= static_cast<int>(m_names.size())) return;
    // Selecting the current printer again keeps its device mode. A real change drops both the mode
    // and the cached info.
    if (index == m_index) return;
    m_index = index;
    m_mode.reset();
    ResetInfo();
}

const std::string& Printer::SelectedName() const {
    // Static, so the returned reference outlives the call when nothing is selected. Refresh
    // invalidates references into m_names.
    static const std::string kNone;
    const int i = PrinterIndex();
    return i < 0 ? kNone : m_names[static_cast<std::size_t>(i)];
}

void Printer::ResetInfo() {
    m_info.reset();
    m_infoRead = false;
}

const DestinationInfo* Printer::Info() {
    // Describe is asked once per selection. A destination it cannot describe stays null, without a
    // retry, until ResetInfo.
    if (!m_infoRead) {
        m_infoRead = true;
        if (m_system && PrinterIndex() >= 0) {
            // The info is copied into the printer's own storage, so the pointer returned here and
            // pointers into its media stay valid until ResetInfo.
            if (auto info = m_system->Describe(SelectedName())) m_info = std::make_unique<DestinationInfo>(*info);
        }
    }
    return m_info.get();
}

std::string Printer::DriverPath() {
    const DestinationInfo* info = Info();
    return info ? info->driver : std::string();
}

DeviceModeHandle Printer::DefaultDeviceMode() {
    const DestinationInfo* info = Info();
    if (info == nullptr) return nullptr;
    auto mode = std::make_shared<DeviceMode>();
    mode->dmDeviceName = info->name;
    if (info->orientationSupported) mode->dmFields |= DM_ORIENTATION;
    if (!info->media.empty()) mode->dmFields |= DM_PAPERSIZE;
    if (info->customSizes) mode->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    if (info->maxCopies > 1) mode->dmFields |= DM_COPIES;
    if (!info->mediaSources.empty()) mode->dmFields |= DM_DEFAULTSOURCE;
    if (info->collateSupported) mode->dmFields |= DM_COLLATE;
    mode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;

    mode->dmOrientation = info->defaultLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The default media is the one named defaultMedia, or the first listed when no name matches.
    const MediaSize* media = info->media.empty() ? nullptr : &info->media.front();
    for (const MediaSize& m : info->media) {
        if (m.name == info->defaultMedia) media = &m;
    }
    if (media != nullptr) {
        // The size is kept both as a paper code (DMPAPER_USER when no row matches) and in 0.1 mm:
        // 21000 x 29700 gives code 9 and 2100 x 2970.
        mode->dmPaperSize = PaperCodeForSize(media->width, media->length).value_or(DMPAPER_USER);
        mode->dmPaperWidth = Clamp16(std::lround(media->width / 10.0));
        mode->dmPaperLength = Clamp16(std::lround(media->length / 10.0));
    }
    mode->dmCopies = Clamp16(info->defaultCopies);
    const auto codes = BinCodesForKeywords(info->mediaSources);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // While dmDefaultSource is still 0 the first bin is taken, and a bin whose keyword equals
        // defaultMediaSource then replaces it. For {"auto", "manual"} with default "manual" the
        // result is DMBIN_MANUAL.
        if (info->mediaSources[i] == info->defaultMediaSource || mode->dmDefaultSource == 0) {
            mode->dmDefaultSource = codes[i];
        }
    }
    mode->dmPrintQuality = Clamp16(info->resolutionX);
    mode->dmYResolution = Clamp16(info->resolutionY);
    return mode;
}

void Printer::GetPrinter(std::string& device, std::string& driver, std::string& port, DeviceModeHandle& mode) {
    device = SelectedName();
    const DestinationInfo* info = Info();
    driver = info ? info->driver : std::string();
    port = info ? info->port : std::string();
    // The block is built once and kept. The handle handed out refers to the same block as m_mode,
    // so writes through it, as in SetCopies, change the printer's mode.
    if (!m_mode && info != nullptr) m_mode = DefaultDeviceMode();
    mode = m_mode;
}

void Printer::SetPrinter(const std::string& device, const std::string&, const std::string&, DeviceModeHandle mode) {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // Destinations are found by name only; driver and port are ignored. A known name different
        // from the effective selection becomes the explicit selection and drops the cached info.
        // An unknown name leaves the selection as it was, but mode is still taken.
        if (m_names[i] == device && static_cast<int>(i) != PrinterIndex()) {
            m_index = static_cast<int>(i);
            ResetInfo();
        }
    }
    // Without destinations no block is kept, whatever was passed.
    if (m_names.empty()) mode.reset();
    m_mode = std::move(mode);
}

std::vector<std::int16_t> Printer::PaperCodes() {
    std::vector<std::int16_t> codes;
    const DestinationInfo* info = Info();
    if (info == nullptr) return codes;
    for (const MediaSize& m : info->media) {
        const auto code = PaperCodeForSize(m.width, m.length);
        if (!code) continue;
        bool seen = false;
        // Media without a table code are left out. Two media of the same size yield their code
        // only once.
        for (auto c : codes) seen = seen || c == *code;
        if (!seen) codes.push_back(*code);
    }
    return codes;
}

std::vector<BinInfo> Printer::Bins() {
    std::vector<BinInfo> bins;
    const DestinationInfo* info = Info();
    if (info == nullptr) return bins;
    const auto codes = BinCodesForKeywords(info->mediaSources);
    for (std::size_t i = 0; i < codes.size(); ++i) bins.push_back({codes[i], info->mediaSources[i]});
    return bins;
}

int Printer::PixelsPerInchX() {
    std::string d, dr, p;
    DeviceModeHandle mode;
    GetPrinter(d, dr, p, mode);
    // Only a positive dmPrintQuality counts as dots per inch. Otherwise the destination's
    // resolution is used, and 0 when there is no destination.
    if (mode && mode->dmPrintQuality > 0) return mode->dmPrintQuality;
    const DestinationInfo* info = Info();
    return info ? info->resolutionX : 0;
}

int Printer::PixelsPerInchY() {
    std::string d, dr, p;
    DeviceModeHandle mode;
    GetPrinter(d, dr, p, mode);
    if (mode && mode->dmYResolution > 0) return mode->dmYResolution;
    const DestinationInfo* info = Info();
    return info ? info->resolutionY : 0;
}

const MediaSize* Printer::CurrentMedia() {
    const DestinationInfo* info = Info();
    if (info == nullptr || !m_mode) return nullptr;
    const std::int16_t code = m_mode->dmPaperSize;
    for (const MediaSize& m : info->media) {
        // A standard code is matched through the media's own table code. Any other code,
        // DMPAPER_USER included, is matched by size within 1 mm: dmPaperWidth 2100 accepts media
        // widths from 20900 to 21100.
        if (code >= 1 && code <= 118) {
            if (PaperCodeForSize(m.width, m.length) == code) return &m;
        } else if (std::abs(m.width - m_mode->dmPaperWidth * 10) <= 100 &&
                   std::abs(m.length - m_mode->dmPaperLength * 10) <= 100) {
            return &m;
        }
    }
    return nullptr;
}

namespace {

// Resolves the page in this order: the matched media with its margins and name, the table size for
// a standard code, the mode's own width and length, the destination's first media, and finally
// 21000 x 29700. Table and mode sizes carry zero margins.
Paper PaperOf(const DeviceMode* mode, const MediaSize* media, const DestinationInfo* info) {
    Paper p;
    if (media != nullptr) {
        p = {media->width, media->length, media->left, media->top, media->right, media->bottom, media->name};
        return p;
    }
    if (mode != nullptr) {
        const PaperDimensions d = PaperTableEntry(mode->dmPaperSize);
        if (mode->dmPaperSize >= 1 && mode->dmPaperSize <= 118 && d.width > 0) {
            p.width = static_cast<int>(std::lround(d.width * 100));
            p.length = static_cast<int>(std::lround(d.length * 100));
        } else if (mode->dmPaperWidth > 0 && mode->dmPaperLength > 0) {
            p.width = mode->dmPaperWidth * 10;
            p.length = mode->dmPaperLength * 10;
        }
    }
    if ((p.width <= 0 || p.length <= 0) && info != nullptr && !info->media.empty()) {
        const MediaSize& m = info->media.front();
        p = {m.width, m.length, m.left, m.top, m.right, m.bottom, m.name};
    }
    if (p.width <= 0 || p.length <= 0) p = {21000, 29700, 0, 0, 0, 0, {}}; // A4 when nothing is known
    // An unnamed size gets a custom media name when custom sizes are accepted: 21590 x 27940
    // becomes "custom_215.90x279.40mm_215.90x279.40mm". Otherwise media stays empty, and the job
    // uses the destination's default.
    if (p.media.empty() && info != nullptr && info->customSizes) {
        char name[96];
        std::snprintf(name, sizeof name, "custom_%.2fx%.2fmm_%.2fx%.2fmm", p.width / 100.0, p.length / 100.0,
                      p.width / 100.0, p.length / 100.0);
        p.media = name;
    }
    return p;
}

bool Landscape(const DeviceMode* mode) { return mode != nullptr && mode->dmOrientation == DMORIENT_LANDSCAPE; }

} // namespace

QSize Printer::PhysicalPageSize() {
    std::string d, dr, port;
    DeviceModeHandle mode;
    GetPrinter(d, dr, port, mode);
    if (!Info()) return {};
    const Paper p = PaperOf(mode.get(), CurrentMedia(), Info());
    // Landscape swaps the sides: 21000 x 29700 at 300 dpi gives 3508 x 2480 pixels.
    const int w = HundredthsToPixels(Landscape(mode.get()) ? p.length : p.width, PixelsPerInchX());
    const int h = HundredthsToPixels(Landscape(mode.get()) ? p.width : p.length, PixelsPerInchY());
    return {w, h};
}

QPoint Printer::PrintingOffset() {
    std::string d, dr, port;
    DeviceModeHandle mode;
    GetPrinter(d, dr, port, mode);
    if (!Info()) return {};
    const Paper p = PaperOf(mode.get(), CurrentMedia(), Info());
    // A landscape page is the portrait page turned a quarter counter-clockwise:
    // its left edge was the top edge, its top edge the right edge.
    const int x = Landscape(mode.get()) ? p.top : p.left;
    const int y = Landscape(mode.get()) ? p.right : p.top;
    // With margins left 400, top 500 and right 300, a landscape page at 300 dpi gets x = 500
    // hundredths, which is 59 pixels.
    return {HundredthsToPixels(x, PixelsPerInchX()), HundredthsToPixels(y, PixelsPerInchY())};
}

int Printer::PageWidth() {
    std::string d, dr, port;
    DeviceModeHandle mode;
    GetPrinter(d, dr, port, mode);
    if (!Info()) return 0;
    const Paper p = PaperOf(mode.get(), CurrentMedia(), Info());
    // The printable width drops the two margins that lie at the sides. In portrait, 21000 - 400 -
    // 300 = 20300 hundredths, which is 2398 pixels at 300 dpi. In landscape, the length minus top
    // and bottom is used.
    const int printable = Landscape(mode.get()) ? p.length - p.top - p.bottom : p.width - p.left - p.right;
    return HundredthsToPixels(printable, PixelsPerInchX());
}

int Printer::PageHeight() {
    std::string d, dr, port;
    DeviceModeHandle mode;
    GetPrinter(d, dr, port, mode);
    if (!Info()) return 0;
    const Paper p = PaperOf(mode.get(), CurrentMedia(), Info());
    const int printable = Landscape(mode.get()) ? p.width - p.left - p.right : p.length - p.top - p.bottom;
    return HundredthsToPixels(printable, PixelsPerInchY());
}

int Printer::Copies() {
    std::string d, dr, port;
    DeviceModeHandle mode;
    GetPrinter(d, dr, port, mode);
    return mode ? std::max<int>(1, mode->dmCopies) : 1;
}

void Printer::SetCopies(int copies) {
    std::string d, dr, port;
    DeviceModeHandle mode;
    GetPrinter(d, dr, port, mode);
    // No upper limit is applied here; BeginDoc clamps to the destination's maximum. Without a
    // destination nothing changes.
    if (mode) mode->dmCopies = Clamp16(copies);
}

bool Printer::Printing() const noexcept { return m_job != nullptr; }

int Printer::PageNumber() const noexcept { return m_job ? m_job->pageNumber : 0; }

QPainter* Printer::Canvas() { return m_job ? &m_job->painter : nullptr; }

void Printer::BeginDoc() {
    // A second BeginDoc while a job runs is refused rather than replacing the open job.
    if (m_job) throw PrinterError("Der Drucker \"" + SelectedName() + "\" druckt bereits.");
    std::string device, driver, port;
    DeviceModeHandle mode;
    GetPrinter(device, driver, port, mode);
    const DestinationInfo* info = Info();
    if (info == nullptr || !mode) throw PrinterError("Kein Drucker installiert.");

    // The job is stored in m_job only after every step has succeeded. A throw on the way leaves
    // the printer not printing and destroys the partial spool file.
    auto job = std::make_unique<Job>();
    job->destination = device;
    job->file.setFileTemplate(QDir::tempPath() + QStringLiteral("/vistel-spool-XXXXXX.pdf"));
    if (!job->file.open()) {
        throw PrinterError("Druckdatei in " + QDir::tempPath().toStdString() +
                           " kann nicht angelegt werden: " + job->file.errorString().toStdString());
    }
    const Paper paper = PaperOf(mode.get(), CurrentMedia(), info);
    const bool landscape = Landscape(mode.get());
    // A missing resolution falls back to 300 dpi horizontally, and vertically to the horizontal
    // value.
    const int dpiX = PixelsPerInchX() > 0 ? PixelsPerInchX() : 300;
    const int dpiY = PixelsPerInchY() > 0 ? PixelsPerInchY() : dpiX;

    job->writer = std::make_unique<QPdfWriter>(&job->file);
    job->writer->setCreator(QStringLiteral("Vistel"));
    job->writer->setTitle(QString::fromStdString(m_title));
    // Painter units are horizontal device pixels. yRatio later scales vertical pixels into those
    // units.
    job->writer->setResolution(dpiX);
    QPageLayout layout(QPageSize(QSizeF(paper.width / 100.0, paper.length / 100.0), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    // Full-page mode with zero margins puts the painter origin at the paper corner. PreparePage
    // then moves it to the printable area.
    layout.setMode(QPageLayout::FullPageMode);
    job->writer->setPageLayout(layout);
    if (!job->painter.begin(job->writer.get())) throw PrinterError("Druckausgabe kann nicht beginnen.");
    job->pageNumber = 1;
    job->offset = PrintingOffset();
    // 600 x 300 dpi gives 2.0: one vertical pixel at 300 dpi is two painter units.
    job->yRatio = static_cast<double>(dpiX) / dpiY;

    BinInfo bin{0, {}};
    for (const BinInfo& b : Bins()) {
        // The first bin carrying the mode's source code supplies the keyword. When none does, the
        // keyword stays empty and the destination's default bin is used.
        if (b.code == mode->dmDefaultSource && bin.keyword.empty()) bin = b;
    }
    const int maxCopies = std::max(1, info->maxCopies);
    job->options.title = m_title;
    // 5 copies on a destination with maxCopies 1 are sent as 1.
    job->options.copies = std::clamp<int>(mode->dmCopies, 1, maxCopies);
    job->options.collate = mode->dmCollate == 1;
    job->options.media = paper.media;
    job->options.mediaSource = bin.keyword;
    job->options.landscape = landscape;
    m_job = std::move(job);
    PreparePage();
}

void Printer::PreparePage() {
    QPainter& p = m_job->painter;
    // The transform is reset first, so each page gets the offset and scale exactly once, whatever
    // transform the caller left.
    p.resetTransform();
    // The translation comes before the scale, so the vertical offset, counted in vertical pixels,
    // is converted to painter units by hand.
    p.translate(m_job->offset.x(), m_job->offset.y() * m_job->yRatio);
    if (m_job->yRatio != 1.0) p.scale(1.0, m_job->yRatio);
}

void Printer::NewPage() {
    if (!m_job) return;
    m_job->writer->newPage();
    ++m_job->pageNumber;
    PreparePage();
}

void Printer::StartPage() {
    // A job always has its current page open (BeginDoc opens page 1, NewPage
    // the next), so this never adds a page: one device page per report page.
}

void Printer::EndDoc() {
    if (!m_job) return;
    // The job is taken out first, so the printer is no longer printing whether the write or Submit
    // throws. The job and its spool file are destroyed when EndDoc leaves.
    std::unique_ptr<Job> job = std::move(m_job);
    // Ending the painter finishes the PDF. The writer is released before the file is flushed and
    // checked.
    const bool painted = job->painter.end();
    job->writer.reset();
    const bool flushed = job->file.flush();
    if (!painted || !flushed || job->file.error() != QFileDevice::NoError) {
        throw PrinterError("Druckdatei für \"" + job->destination + "\" kann nicht geschrieben werden: " +
                           job->file.errorString().toStdString());
    }
    // The job id is stored only when Submit returns. Submit gets the path while the temporary file
    // still exists.
    m_lastJobId = m_system->Submit(job->destination, job->file.fileName().toStdString(), job->options);
}

void Printer::Abort() {
    if (!m_job) return;
    std::unique_ptr<Job> job = std::move(m_job);
    job->painter.end();
    job->writer.reset();
    // The temporary spool file goes with the job; nothing reaches the queue.
}

namespace {
std::unique_ptr<Printer>& ApplicationPrinterSlot() {
    static std::unique_ptr<Printer> slot;
    return slot;
}
} // namespace

Printer& ApplicationPrinter() {
    auto& slot = ApplicationPrinterSlot();
    // The printer is created on first use, with the print system that is current at that moment.
    if (!slot) slot = std::make_unique<Printer>();
    return *slot;
}

// Destroying the printer aborts any running job. References from earlier ApplicationPrinter calls
// no longer refer to a live object.
void ResetApplicationPrinter() { ApplicationPrinterSlot().reset(); }

} // namespace vistel::platform
