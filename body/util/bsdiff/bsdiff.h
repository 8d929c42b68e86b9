#pragma once

#include <QByteArray>

#include <optional>

// Binary diff between two byte arrays in the engine's own container: the magic "BZDIFF40", three
// 8-byte big-endian header integers and one gzip stream each for the control, diff and extra blocks.

// The largest new or old data the diff handles, and the largest a patch may claim to produce.
constexpr qint64 bsdiffMaxSize = qint64(1) << 30;

// Computes the patch that turns `oldData` into `newData`. Throws BsdiffException when either input
// is larger than bsdiffMaxSize.
QByteArray bsdiff(const QByteArray &oldData, const QByteArray &newData);

// Applies a patch made by bsdiff to `oldData`. Throws BsdiffException for a damaged or hostile patch,
// whatever new length it claims. Besides the result it holds only the diff and extra bytes, together
// no more than the result, and a small window of the control block.
QByteArray bspatch(const QByteArray &oldData, const QByteArray &patch);

// Whether `bytes` begin with the magic of a bsdiff patch.
bool isBsdiffPatch(const QByteArray &bytes);

// The length of new data a patch's header claims, capped at bsdiffMaxSize (a negative or larger claim
// answers the cap); none when the bytes hold no whole header. Only a size estimate: bspatch checks it.
std::optional<qint64> bspatchClaimedSize(const QByteArray &patch);
