#pragma once

#include <QString>

namespace ortelan::data {

// The plain INI files beside the program. Sections and keys match without regard to
// letter case, as the files were always read; values are kept as written.
class IniFile {
  public:
    static QString read(const QString& path, const QString& section, const QString& key,
                        const QString& fallback = {});
    // Replaces or adds the key, keeping the rest of the file. Returns false when the
    // file cannot be written. `ownerOnly` writes the file readable by its owner alone
    // (it may hold a password).
    static bool write(const QString& path, const QString& section, const QString& key,
                      const QString& value, bool ownerOnly = false);
};

}  // namespace ortelan::data
