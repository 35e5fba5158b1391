#pragma once
// The process-wide list of available export filters. It also yields the
// file-type list of the preview's save dialog: index 1 is the report file
// itself, index k >= 2 is entry k - 2.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/export_filter.h"

namespace vistel::exporter {

// A filter "class": makes a filter for a file name.
using ExportFilterFactory = std::function<std::unique_ptr<TQRExportFilter>(const std::string& fileName)>;

// Makes a filter class from a filter type constructible from a file name.
template <class Filter>
ExportFilterFactory FilterClass() {
    return [](const std::string& name) { return std::make_unique<Filter>(name); };
}

struct TQRExportFilterLibraryEntry {
    ExportFilterFactory FilterClass;
    std::string FilterName;
    std::string Extension;
};

class TQRExportFilterLibrary {
public:
    // Asks a filter made with an empty file name for its name and extension
    // and appends an entry. A factory that makes nothing is ignored.
    void Register(ExportFilterFactory filterClass);
    void Clear() { m_entries.clear(); }

    const std::vector<TQRExportFilterLibraryEntry>& Filters() const { return m_entries; }

    // "Report(*.BRP)|*.BRP" then "|Name (*.EXT)|*.EXT" per entry in order.
    std::string FilterList() const;

    // A filter of entry `index` (0-based) for `fileName`; null when out of range.
    std::unique_ptr<TQRExportFilter> CreateFilter(std::size_t index, const std::string& fileName) const;

private:
    std::vector<TQRExportFilterLibraryEntry> m_entries;
};

// The one library of the process, created on first use.
TQRExportFilterLibrary& ExportFilterLibrary();

} // namespace vistel::exporter
