#pragma once
// Hex text form of frames, flag escaping and the CRC-16 that protects a frame.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// CRC-16 (polynomial 0x1021, initial 0, MSB first, no reflection, no final xor).
extern const std::array<uint16_t, 256> Crc16Tab;

// Size of the caller-owned byte buffer the serial side hands to SendTransFormatBuf.
inline constexpr int SendBufSize = 2048;

uint16_t Crc16(const uint8_t *data, qsizetype size);

// CRC of the bytes written in HexStr as four upper-case digits, high byte first. A trailing
// odd digit does not count; a pair that is not hexadecimal raises EConvertError.
QString GetCRC16(const QString &HexStr);

// SourceStr is a true frame with its flags. Returns the escaped frame as hex text, writes its
// bytes into Buf (SendBufSize bytes) and their count into Len. A frame that would not fit, or
// a pair that is not hexadecimal, raises EConvertError and leaves Len at 0.
QString SendTransFormatBuf(const QString &SourceStr, uint8_t *Buf, int &Len);
// The same, giving the escaped bytes (no size limit).
QByteArray SendTransFormatBytes(const QString &SourceStr);

// SourceStr is a frame as received (escaped, blanks between pairs allowed). Returns the true
// frame. Never fails.
QString ReceiveTransFormat(const QString &SourceStr);

// Upper-case hex text of bytes, two digits per byte.
QString BytesToHex(const QByteArray &bytes);
QString BytesToHex(const uint8_t *data, qsizetype size);
// Bytes of hex text; a trailing odd digit is ignored, a non-hex pair raises EConvertError.
QByteArray HexToBytes(const QString &hex);
