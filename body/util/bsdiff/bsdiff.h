#pragma once

#include <QByteArray>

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
