#include "SalePrices.h"

namespace purchasing {

void UpdateSalePrices(db::Connection& /*connection*/, const SalePriceRules& /*rules*/, const QVariantMap& /*header*/,
                      const QVariantMap& /*line*/, double /*price*/)
{
}

}  // namespace purchasing
