#pragma once
// A print system held in memory: destinations described in code, and every
// submitted job kept with its options and PDF bytes. It stands in for CUPS
// where a test needs a printer with particular papers or bins, or none at all.

#include "platform/print_system.h"

#include <mutex>

namespace vistel::platform {

struct SubmittedJob {
    std::string destination;
    PrintJobOptions options;
    std::vector<std::uint8_t> pdf;
};

class MemoryPrintSystem final : public PrintSystem {
public:
    void AddDestination(DestinationInfo info, bool isDefault = false);
    std::vector<SubmittedJob> Jobs() const;
    // Makes the next Submit throw PrinterError (a refusing server).
    void RefuseNextJob() { m_refuseNext = true; }

    std::vector<std::string> Destinations(int& defaultIndex) override;
    std::optional<DestinationInfo> Describe(const std::string& destination) override;
    int Submit(const std::string& destination, const std::string& pdfPath, const PrintJobOptions& options) override;
    int ActiveJobCount(const std::string&) override { return 0; }

    // A destination like the usual office printer: A4 default, Letter, A3,
    // A5 and Legal, 600 dpi, 4 mm margins, two bins and up to 99 copies.
    static DestinationInfo OfficePrinter(const std::string& name);

private:
    mutable std::mutex m_mutex;
    std::vector<DestinationInfo> m_destinations;
    int m_default = -1;
    std::vector<SubmittedJob> m_jobs;
    bool m_refuseNext = false;
};

} // namespace vistel::platform
