/*
 * Reads a typed whole number in three steps: trim the white space, take at most one sign, then
 * check and add up the digits. Text that fails goes to reject, whose message tells blank input
 * from a wrong one.
 */
#include "app/header_count.h"

#include <QChar>
#include <QList>
#include <climits>
#include <stdexcept>

namespace {

[[noreturn]] void reject(const QString& text) {
    if (text.trimmed().isEmpty()) throw std::runtime_error("标题行数为空，请输入一个整数");
    throw std::runtime_error("标题行数“" + text.toStdString() + "”不是整数");
}

}  // namespace

int parse_header_count(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    qsizetype begin = 0, end = chars.size();
    while (begin < end && QChar::isSpace(chars[begin])) ++begin;
    while (end > begin && QChar::isSpace(chars[end - 1])) --end;

    bool negative = false;
    if (begin < end && (chars[begin] == '+' || chars[begin] == '-')) negative = chars[begin++] == '-';
    if (begin == end) reject(text);

    // Accumulated as a negative number so that INT_MIN itself fits.
    long long value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        if (QChar::category(chars[i]) != QChar::Number_DecimalDigit) reject(text);
        const int digit = QChar::digitValue(chars[i]);
        if (digit < 0) reject(text);
        // Past this bound further digits are checked but no longer added: the value is already far
        // below INT_MIN and will saturate, and neither this step nor the later negation can
        // overflow.
        if (value > LLONG_MIN / 20) value = value * 10 - digit;
    }
    if (!negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
