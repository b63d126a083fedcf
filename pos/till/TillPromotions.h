// The till sale's promotions are the sales rules' (SalesPromotions.h), with the till's placement:
// a new gift or component line before the line it belongs to, the whole-sale discount for the
// components.
#pragma once

#include "SalesPromotions.h"

namespace till {

using sales::AddBundle;
using sales::ApplyGiftPromotion;
using PromotionContext = sales::PromotionContext;
using sales::RemoveGiftLines;
using sales::RemoveGiftLinesOf;
inline void ApplySpendReduction(const PromotionContext& c, GoodsDocument& sale) { sales::ApplyAmountPromotion(c, sale); }

}  // namespace till
