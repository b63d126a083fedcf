// An amount written in Chinese capital numerals, as printed on documents ("壹佰元零壹分").
#pragma once

#include <QString>

// By the usual rules of financial writing: rounded to whole fen (halves away from zero); "负" before a
// negative amount; one 零 for a run of zeros inside the figures (壹亿零壹元整, 壹拾元零伍分), none for
// the zeros that end a group; no 零元 below one yuan (伍分); 整 when there are no fen; 0 is 零元整.
QString AmountInChineseWords(double value);
// The total line of a printed document: "合计：" + the capitals + " ￥" + the amount with two
// decimals (nothing after "￥" when the amount is 0).
QString AmountInWordsTotalLine(double total);
