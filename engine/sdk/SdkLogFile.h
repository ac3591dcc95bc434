// The file a local SDK writes what it would have sent into: one JSON line per event, appended in
// the persistent data folder. Only a regular file of that name is ever written.
#pragma once

#include "engine/sdk/SdkParameters.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class SdkLogFile {
public:
    /// fileName: a plain file name inside the persistent data folder.
    explicit SdkLogFile(std::string fileName) : m_fileName(std::move(fileName)) {}

    /// The file in the persistent data folder; empty when the name is not a plain file name.
    std::string Path() const;
    /// Appends the event's line (AppendSdkLogLine), built in this log's own kept buffer. A file that
    /// cannot be written (a link, not a regular file, no folder) loses the line; the first refusal
    /// logs one warning, later ones stay quiet so that a broken log does not flood the console.
    void AppendEvent(std::string_view sdk, std::string_view name, const SdkParameters& parameters,
                     const float* valueToSum = nullptr);
    /// Appends text made of whole lines, each already ended by a newline.
    void AppendText(const std::string& text);

private:
    /// The path for the data folder it was last made for: an event is appended without building
    /// the path again (and without allocating), unless the data folder moved since.
    const std::string& CachedPath();
    void Write(const std::string& text);

    std::string m_fileName;
    bool m_refusalReported = false;
    std::string m_pathFolder;
    std::string m_path;
    std::string m_text; ///< the lines of one append, reused
    bool m_pathMade = false;
};

} // namespace engine
