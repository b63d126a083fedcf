// An amount written in Chinese capital numerals, as printed on documents ("壹佰元零壹分").
#pragma once

#include <QString>

// Rounded to whole fen; a negative amount starts with "负"; 0 is "零元整".
QString AmountInChineseWords(double value);
// The total line of a printed document: "合计：" + the capitals + " ￥" + the amount with two
// decimals (nothing after "￥" when the amount is 0).
QString AmountInWordsTotalLine(double total);
