#pragma once
// Splits received update-protocol text into trimmed lines and a line into its
// key=value pairs; a derived decoder gives each line its meaning.

#include <cstdint>

class UpdateProtocolDecoderBase {
public:
    static constexpr int MaximumPairs = 40;
    // The receive buffer of a connection; no line is longer.
    static constexpr unsigned LineLimit = 512;

    virtual ~UpdateProtocolDecoderBase() = default;
    // Interprets the current line (line(), lineLength()).
    virtual void handleLine() = 0;

    // Handles every complete (LF-ended) line of the buffer in order and returns
    // the bytes up to and including the last LF; the caller keeps the rest.
    // The buffer is changed in place: white space and line ends become zeros.
    // A full buffer (LineLimit bytes or more) without a line end is used up
    // whole, and the rest of that over-long line up to its line end is
    // dropped as it arrives, so an endless line never blocks the connection.
    unsigned consume(char *buffer, unsigned length);
    // Forgets a partly dropped line (a new connection).
    void resetLine() { m_dropping = false; }

protected:
    struct Pair {
        const char *key = nullptr; // includes the "="
        unsigned keyLength = 0;
        const char *value = nullptr; // quoted values keep their quotes
        unsigned valueLength = 0;
    };

    const char *line() const { return m_line; }
    unsigned lineLength() const { return m_lineLength; }

    // Fills the pair table from text up to the end of the current line (at
    // most MaximumPairs) and resets the cursor; returns the pair count.
    int parsePairs(const char *text);
    bool nextPair(Pair &out);

private:
    char *m_line = nullptr;
    unsigned m_lineLength = 0;
    Pair m_pairs[MaximumPairs];
    int m_pairCount = 0;
    int m_cursor = 0;
    bool m_dropping = false;
};
