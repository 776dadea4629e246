#pragma once
// What each Tessary model offers, in one place for the window and the
// command line alike: its output formats and their protocol words, its view
// layouts, its USB product identifier, and how long names and labels may be.

#include "patchoratypes.h"
#include "tessaryproducts.h"

#include <QList>
#include <QString>

namespace TessaryModel {

// UTF-8 bytes the unit keeps of its name and of one input or view label.
constexpr int MaxNameBytes = TessaryProducts::MaxNameBytes;
constexpr int MaxLabelBytes = TessaryProducts::MaxLabelBytes;

// One of the two multi-view models (13, 16).
bool isTessary(int modelId);
// Why a name or label cannot go to the unit as given (`what` names it in the
// sentence), or empty when it can. The text is judged trimmed, as it is sent.
QString textProblem(const QString &text, int maxBytes, const QString &what);

// The output formats of the model, in the order the unit numbers them; empty
// for a model that is not a Tessary.
QList<Patchora::OutputFormat> outputFormats(int modelId);
bool hasOutputFormat(int modelId, Patchora::OutputFormat format);
// The protocol word of a format ("50i", "1080i5994", ...), and back; false
// for a word the protocol does not have.
QString outputFormatWord(Patchora::OutputFormat format);
bool outputFormatForWord(const QString &word, Patchora::OutputFormat *format);

// The view layouts of the model; Layout1x1 stands for solo (one full-screen view).
QList<Patchora::LayoutId> viewLayouts(int modelId);
bool hasViewLayout(int modelId, Patchora::LayoutId layout);
// "solo", "2x2", "3x3", "4x4", and back.
QString layoutWord(Patchora::LayoutId layout);
bool layoutForWord(const QString &word, Patchora::LayoutId *layout);

// The model-name table's entry without the maker's name: "Tessary 16", "Tessary 4".
QString modelName(int modelId);
// 0xBD9E, 0xBDD2, or 0 for another model.
int productId(int modelId);

} // namespace TessaryModel
