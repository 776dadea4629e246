/*
 * Builds the text as one byte string of blocks, each a header line, its entries and an empty line.
 * The flag picks the model name, serial port count and layout, and the two counts derived from it
 * drive every port table, so the tables agree with the announced numbers.
 */
#pragma once
// The prelude a unit of each model sends when a client connects: every state
// block the program reads, with the port counts of the model (16 inputs and
// 16 views + solo + audio outputs; 4 inputs and 4 views + solo + audio).

#include <QByteArray>

inline QByteArray unitPrelude(bool sixteenInputs)
{
    const int inputs = sixteenInputs ? 16 : 4;
    const int outputs = inputs + 2;
    QByteArray p;
    p += "PROTOCOL PREAMBLE:\r\nVersion: 2.7\r\n\r\n";
    p += "PATCHORA DEVICE:\r\nDevice present: true\r\n";
    p += sixteenInputs ? "Model name: Corvantide Tessary 16\r\n" : "Model name: Corvantide Tessary 4\r\n";
    p += "Friendly name: Studio A Multiview\r\nUnique ID: 7C2E0D0A1B2C\r\n";
    p += "Video inputs: " + QByteArray::number(inputs) + "\r\nVideo processing units: 0\r\n";
    p += "Video outputs: " + QByteArray::number(outputs) + "\r\nVideo monitoring outputs: 0\r\n";
    p += sixteenInputs ? "Serial ports: 1\r\n\r\n" : "Serial ports: 0\r\n\r\n";
    p += "INPUT LABELS:\r\n";
    for (int i = 0; i < inputs; ++i)
        p += QByteArray::number(i) + " Camera " + QByteArray::number(i + 1) + "\r\n";
    // The leading line break is the empty line that ends the block before; without it the two
    // blocks would run together. The later headers do the same.
    p += "\r\nOUTPUT LABELS:\r\n";
    for (int i = 0; i < inputs; ++i)
        p += QByteArray::number(i) + " View " + QByteArray::number(i + 1) + "\r\n";
    // Ports count from zero, so Solo and Audio follow the views at 16 and 17, or at 4 and 5.
    p += QByteArray::number(inputs) + " Solo\r\n" + QByteArray::number(inputs + 1) + " Audio\r\n";
    p += "\r\nVIDEO OUTPUT ROUTING:\r\n";
    // The remainder keeps sources in range: outputs 16 and 17 of the large model show inputs 0 and
    // 1.
    for (int i = 0; i < outputs; ++i)
        p += QByteArray::number(i) + " " + QByteArray::number(i % inputs) + "\r\n";
    p += "\r\nVIDEO OUTPUT LOCKS:\r\n";
    for (int i = 0; i < outputs; ++i)
        p += QByteArray::number(i) + " U\r\n";
    p += sixteenInputs ? "\r\nCONFIGURATION:\r\nLayout: 4x4\r\n" : "\r\nCONFIGURATION:\r\nLayout: 2x2\r\n";
    p += "Output format: 1080i50\r\nSolo enabled: false\r\n"
         "Widescreen SD enabled: true\r\nDisplay border: true\r\nDisplay labels: true\r\n"
         "Display audio meters: true\r\nDisplay SDI tally: false\r\nTake Mode: false\r\n\r\n";
    p += "END PRELUDE:\r\n\r\n";
    return p;
}
