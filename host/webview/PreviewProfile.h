#pragma once

class QWebEngineProfile;

// The one web profile of the process's previews: off the record (nothing kept on disk), every
// request through the preview filter, no windows from script, no clipboard, no local files and
// no downloads. Made on first use.
class PreviewProfile {
public:
    static QWebEngineProfile* shared();
};
