/*
 * Keeps the registered filter factories with each one's name and extension, builds the save
 * dialog's type list from them, and makes filters by entry index.
 */
#include "export/export_filter_library.h"

namespace vistel::exporter {

void TQRExportFilterLibrary::Register(ExportFilterFactory filterClass) {
    if (!filterClass) return;
    // The throwaway filter exists only to read its name and extension.
    const auto probe = filterClass(std::string());
    if (!probe) return;
    m_entries.push_back({std::move(filterClass), probe->FilterName(), probe->FileExtension()});
}

std::string TQRExportFilterLibrary::FilterList() const {
    std::string list = "Report(*.BRP)|*.BRP";
    for (const auto& entry : m_entries)
        list += "|" + entry.FilterName + " (*." + entry.Extension + ")|*." + entry.Extension;
    return list;
}

std::unique_ptr<TQRExportFilter> TQRExportFilterLibrary::CreateFilter(std::size_t index,
                                                                      const std::string& fileName) const {
    if (index >= m_entries.size()) return nullptr;
    return m_entries[index].FilterClass(fileName);
}

TQRExportFilterLibrary& ExportFilterLibrary() {
    static TQRExportFilterLibrary library;
    return library;
}

} // namespace vistel::exporter
