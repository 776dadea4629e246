#pragma once
// Fixed product knowledge: the model-name table (model name <-> model id) and
// the functional descriptions of the two USB products (model id, port counts).

#include "tessaryproducts.h"

#include <QByteArray>
#include <cstdint>

namespace Patchora {

// The first exact match in the model-name table, 17 for the alternative form
// of row 17's name, else 0.
int modelIdForName(const QByteArray &name);
// The row's name; row 0 for an identifier outside the table.
QByteArray modelNameForId(int id);

} // namespace Patchora

class TessaryFunctionalDescriptionAbstract {
public:
    TessaryFunctionalDescriptionAbstract(int32_t modelId, const QByteArray &name) : m_modelId(modelId), m_name(name) {}
    virtual int32_t modelId() const { return m_modelId; }
    virtual QByteArray name() const { return m_name; }
    virtual int32_t inputCount() const = 0;
    virtual int32_t outputCount() const = 0;
    virtual ~TessaryFunctionalDescriptionAbstract() = default;

private:
    int32_t m_modelId;
    QByteArray m_name;
};

class TessaryFunctionalDescription : public TessaryFunctionalDescriptionAbstract {
public:
    TessaryFunctionalDescription(int32_t modelId, const QByteArray &name, int32_t inputs, int32_t outputs)
        : TessaryFunctionalDescriptionAbstract(modelId, name)
        , m_inputs(inputs)
        , m_outputs(outputs)
    {
    }
    int32_t inputCount() const override { return m_inputs; }
    int32_t outputCount() const override { return m_outputs; }

private:
    int32_t m_inputs;
    int32_t m_outputs;
};

// The description of a USB product, owned by a process-wide registry; null for
// an unknown product identifier.
const TessaryFunctionalDescription *functionalDescriptionFor(unsigned productId);
