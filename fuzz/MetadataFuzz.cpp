// Arbitrary bytes as a recording's metadata file: the reader takes what fits and refuses the
// rest without crashing, and what it takes survives a write and a read unchanged.
#include "acquisition/RunMetadata.h"
#include "tools/cli/MetadataText.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
    QJsonObject obj;
    QString strError;
    if (!meta::ParseMetadata(bytes, obj, strError))
        return 0;
    meta::RUNMETADATA m;
    if (!meta::FromJson(obj, m))
        return 0;
    QString strText;
    QTextStream out(&strText);
    cli::PrintMetadata(m, QStringLiteral("x.wav.json"), out);
    meta::RUNMETADATA again;
    if (!meta::FromJson(meta::ToJson(m), again) || meta::ToJson(again) != meta::ToJson(m)) {
        std::fprintf(stderr, "violated: metadata read back differs\n");
        __builtin_trap();
    }
    return 0;
}
