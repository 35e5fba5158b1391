/*
 * Keeps destinations and submitted jobs in memory behind one mutex. Tests can add printers, send
 * jobs from several threads, and read back each job's destination, options and PDF bytes.
 * Destinations and jobs are only ever appended, never removed.
 */
#include "platform/memory_print_system.h"

#include <fstream>
#include <iterator>

namespace vistel::platform {

void MemoryPrintSystem::AddDestination(DestinationInfo info, bool isDefault) {
    std::lock_guard lock(m_mutex);
    // The default index is the position the new destination is about to take. A later default
    // replaces an earlier one, and -1 means none was marked.
    if (isDefault) m_default = static_cast<int>(m_destinations.size());
    m_destinations.push_back(std::move(info));
}

std::vector<SubmittedJob> MemoryPrintSystem::Jobs() const {
    std::lock_guard lock(m_mutex);
    return m_jobs;
}

std::vector<std::string> MemoryPrintSystem::Destinations(int& defaultIndex) {
    std::lock_guard lock(m_mutex);
    defaultIndex = m_default;
    std::vector<std::string> names;
    for (const auto& d : m_destinations) names.push_back(d.name);
    return names;
}

std::optional<DestinationInfo> MemoryPrintSystem::Describe(const std::string& destination) {
    std::lock_guard lock(m_mutex);
    for (const auto& d : m_destinations) {
        if (d.name == destination) return d;
    }
    return std::nullopt;
}

int MemoryPrintSystem::Submit(const std::string& destination, const std::string& pdfPath,
                              const PrintJobOptions& options) {
    std::lock_guard lock(m_mutex);
    if (m_refuseNext) {
        // The refusal is one-shot and cleared before throwing, so the next Submit goes through. A
        // refused job is not recorded.
        m_refuseNext = false;
        throw PrinterError("Druckauftrag an \"" + destination + "\" abgewiesen");
    }
    std::ifstream in(pdfPath, std::ios::binary);
    if (!in) throw PrinterError("Druckdatei " + pdfPath + " fehlt");
    SubmittedJob job{destination, options, {}};
    job.pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    m_jobs.push_back(std::move(job));
    // Job ids are 1-based positions in m_jobs, so the first job gets 1.
    return static_cast<int>(m_jobs.size());
}

DestinationInfo MemoryPrintSystem::OfficePrinter(const std::string& name) {
    DestinationInfo d;
    d.name = name;
    d.driver = "/etc/cups/ppd/" + name + ".ppd";
    d.port = "socket://office.invalid:9100";
    d.makeAndModel = "Office Laser";
    const int m = 400; // 4 mm
    // Sizes and margins are in hundredths of a millimetre, so A4's 210 mm is 21000 and m = 400 is
    // 4 mm.
    d.media = {{"iso_a4_210x297mm", 21000, 29700, m, m, m, m},
               {"na_letter_8.5x11in", 21590, 27940, m, m, m, m},
               {"iso_a3_297x420mm", 29700, 42000, m, m, m, m},
               {"iso_a5_148x210mm", 14800, 21000, m, m, m, m},
               {"na_legal_8.5x14in", 21590, 35560, m, m, m, m}};
    d.defaultMedia = "iso_a4_210x297mm";
    d.customSizes = true;
    d.mediaSources = {"top", "bottom"};
    d.defaultMediaSource = "top";
    d.resolutionX = d.resolutionY = 600;
    d.maxCopies = 99;
    d.collateSupported = true;
    return d;
}

} // namespace vistel::platform
