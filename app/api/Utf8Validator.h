#pragma once

#include <QByteArrayView>
#include <string>

// Strict streaming UTF-8 check. Bytes arrive in arbitrary pieces; a sequence split between two
// pieces is held back until it is complete, so every piece handed on is whole, valid UTF-8.
// Overlong forms, surrogates and code points above U+10FFFF are malformed.
class Utf8Validator {
public:
    // Appends the complete characters of `chunk` (after any sequence held back from earlier
    // pieces) to `out`. False when the bytes are not UTF-8; `out` is then unspecified.
    bool feed(QByteArrayView chunk, std::string& out);
    // True when no partial sequence is held back (the stream may end here).
    bool atBoundary() const { return m_carry.empty(); }

    static bool isValid(QByteArrayView bytes);

private:
    std::string m_carry;
};
