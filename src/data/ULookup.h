// The lookups of the entry panels while the user types: stock of a product, the last price,
// the customer's arrears, the arrears that a return sets off, and the product lists.
#pragma once

#include "shell/SharedLists.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The four texts that identify a product everywhere.
struct ProductKey {
    QString cls;    // 商品大类
    QString name;   // 商品名称
    QString spec;   // 商品规格
    QString code;   // 商品编码
};

// "所有仓库" or an empty box means every warehouse.
bool IsAllWarehouses(const QString &warehouse);

// The product key of the first stored row (goods in, then goods out, then transfers that touch
// the warehouse) with this code and specification; none when no row holds them.
std::optional<ProductKey> FirstProductKey(const QString &code, const QString &spec, const QString &warehouse);
// Goods in + transfers in − goods out − transfers out of one product key in a warehouse, or in
// all; rounded to 4 places.
double ProductStockOf(const ProductKey &key, const QString &warehouse);
// The stock of the first product key with this code and specification; none without one.
std::optional<double> ProductStock(const QString &code, const QString &spec, const QString &warehouse);

// One step of the price suggestion: the price of the latest row of this product (quantity not
// negative), of this partner when `partner` is given; an empty partner text means rows without one.
// None when there is no row or its price is empty.
std::optional<QString> LastPriceStep(bool purchase, const QString &code, const QString &spec,
                                     const std::optional<QString> &partner);

enum class PriceVariant { Product, Partner };
// The suggested price for the box holding `current`; none leaves the box alone.
std::optional<QString> LastPriceSuggestion(bool purchase, PriceVariant variant, const QString &code,
                                           const QString &spec, const QString &partner, const QString &current);

// The customer arrears note and whether it shows (red); empty when the customer owes nothing.
QString CustomerArrearsNote(const QString &customer);

// The arrears of a partner up to and including a day, leaving one row out; rounded to 4 places.
double PartnerArrearsUntil(bool purchase, const QString &partner, const QDate &day, const QString &excludedId);

struct ReturnSplit {
    double paid;      // 已付金额
    double arrears;   // 欠款金额
};
// How a return of total R is split into refund and set-off against the arrears A.
ReturnSplit SplitReturn(double arrearsBefore, double returnTotal);
// The split of a return for the partner on the day, leaving the edited row out.
ReturnSplit SettleReturnAgainstDebt(bool purchase, const QString &partner, const QDate &day, double returnTotal,
                                    const QString &excludedId = QString());

// Items of `list` that contain `text`, without regard to case.
QStringList Matching(const QStringList &list, const QString &text);

// Class, name and specification of the goods-in rows with a code, the first stored first.
struct CodeProducts {
    QString cls;
    QString name;
    QStringList specs;
};
std::optional<CodeProducts> ProductsOfCode(const QString &code);

// Class and name of the first stored goods-in row with this code; none for an unused code.
std::optional<QPair<QString, QString>> CodeOwner(const QString &code);
// Number of goods-in rows with this code, up to `limit`.
int CodeRowCount(const QString &code, int limit);
