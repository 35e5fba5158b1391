#pragma once
// The print system behind the printer object: which destinations exist, what
// each offers (papers, bins, resolution, defaults), and handing a spooled PDF
// over as a job. The real one talks to CUPS (cups_printer.cpp, the only file
// that includes the CUPS headers); an in-memory one serves tests and the
// machine without printers.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vistel::platform {

// A failure of the print system (server unreachable, job refused, spool file
// not writable). The text says what failed and for which printer.
class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One paper the destination offers, sizes in 0.01 mm (portrait), with the
// unprintable margins of that paper.
struct MediaSize {
    std::string name; // the destination's own media name, e.g. "iso_a4_210x297mm"
    int width = 0;
    int length = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct DestinationInfo {
    std::string name;
    std::string driver; // path or name of the driver description
    std::string port;   // device URI
    std::string makeAndModel;
    std::vector<MediaSize> media; // in the order the destination lists them
    std::string defaultMedia;     // a name from media, or empty
    bool customSizes = false;     // arbitrary paper sizes accepted
    std::vector<std::string> mediaSources; // bin keywords ("top", "manual", ...)
    std::string defaultMediaSource;
    int resolutionX = 300; // dots per inch
    int resolutionY = 300;
    int maxCopies = 1;
    int defaultCopies = 1;
    bool collateSupported = false;
    bool orientationSupported = true;
    bool defaultLandscape = false;
};

struct PrintJobOptions {
    std::string title;
    int copies = 1;
    bool collate = false;
    std::string media;       // media name, or "" for the destination's default
    std::string mediaSource; // bin keyword, or "" for the destination's default
    bool landscape = false;
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Destination names; defaultIndex gets the default destination's index or -1.
    virtual std::vector<std::string> Destinations(int& defaultIndex) = 0;
    virtual std::optional<DestinationInfo> Describe(const std::string& destination) = 0;
    // Submits the PDF file as one job; returns the job id. Throws PrinterError.
    virtual int Submit(const std::string& destination, const std::string& pdfPath, const PrintJobOptions& options) = 0;
    // Jobs of the destination not yet completed (pending, held or printing).
    virtual int ActiveJobCount(const std::string& destination) = 0;
};

// The print system of this process: CUPS unless replaced (tests replace it).
std::shared_ptr<PrintSystem> CurrentPrintSystem();
void SetCurrentPrintSystem(std::shared_ptr<PrintSystem> system);
std::shared_ptr<PrintSystem> MakeCupsPrintSystem();

} // namespace vistel::platform
