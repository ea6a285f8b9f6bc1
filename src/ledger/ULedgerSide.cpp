// The names of each side of the ledger: tables, columns, captions, messages, layout files,
// templates and the object names of the purchase and sales sheets' controls, in one table.
#include "ledger/ULedgerSide.h"

#include "shell/Names.h"

namespace {

// The purchase side, filled by position in the order LedgerSide declares its members. A string
// moved by one place therefore lands in its neighbour's field without any compile error. Rows live
// in ypRk under the 入库 columns, and the goods list shows them under the 进货 aliases. The class and
// name captions carry （必填） because the purchase check refuses an empty class or name before it
// looks at the code. Seven names fill rangeItems[7].
const LedgerSide PurchaseSide{
    true,
    "ypRk", "入库日期", "入库数量", "入库单价", "供货商", "入库人",
    Names::SupplierType,
    "进货日期", "进货数量", "进货单价", "进货人",
    "采购进货", "采购退货",
    "进货单价", "进货数量", "进货日期", "进货人",
    "进货",
    "供货商",
    "商品大类（必填）", "商品名称（必填）", "合计",
    "进货登记成功！", "删除入库记录成功！",
    "仅显示采购进货记录", "将采购进货记录和采购退货记录一起显示",
    "设置采购界面默认显示记录范围",
    "全部记录(F6)", "还供货商款(F7)", "供货商欠款还款统计", "导入/出 EXCEL(F8)", "新添供货商(F12)", "供货商管理",
    "cgjhcolumn.ini", "cgthcolumn.ini",
    "CGDJ.chm", "CGTHDJ.chm", "商品采购单", "商品采购退货单",
    "cgbb.chm", "cgthbb.chm", "采购进货报表", "采购退货报表",
    RangeList::Purchase,
    &MainState::PurchaseMode,
    Opener::PurchaseGoods, Opener::PurchaseGoodsMenu, Opener::PurchaseReturn, Opener::RepaySupplier, Opener::SupplierArrearsFromPurchase, Opener::SuppliersFromPurchase,
    {
        "PurchaseSheet", "spSkinGroupBox12", "Edit_productmoney", "Edit_productcount", "Edit_sum", "pancgqk",
        "Edit_sumYF", "lcgyf", "lcgqk", "cgqkje",
        "Edit_Date", "Com_Ghs", "Com_jhr", "com_ck", "memo_rk", "labkccg",
        "spSkinLabel4", "spSkinLabel5", "spSkinLabel3", "spSkinLabel50", "spSkinLabel51",
        "Button_in", "Button_del", "BtnEditRK", "Button_find", "But_findall1", "btncghk", "Btn_ExcelRK", "sbcgdy",
        "sbcgsjbb", "spSkinSpeedButton1", "spSkinButton15", "ADDCK", "BTGHSGL",
        "POPCGJL", "POPGHSHK",
        { "qbcgjl", "jrcgjl", "bycgjl", "bncgjk", "sycgjl", "qncgjl", "cgmrfw" },
        "Panel_find1", "PLJHandTH", "RGJJH", "RGJHandTH", "RBCGQK",
        "Com_productClass1", "Com_product1", "Com_model1", "Com_number1", "edcgdjh", "Com_Ghs1", "Com_jhr1", "BZCG",
        "Com_ck1",
        "RB_SeltimeType1", "com_selday1", "com_seltime1", "cgcbbcomyear", "DateEditFromJH", "DateEditToJH",
        "But_find1", "spSkinButton1", "sbcgall",
        "GPCG", "DBGridEh1",
    },
};

// The sales side, in the same member order as the purchase side, so the two tables can be compared
// entry by entry. Rows live in ypck under the 出库 columns. The class and name captions lack （必填）
// because a sales entry checks the code first and takes its class from the code lookup. Its price
// caption 销售单价 differs from the list alias 出货单价, and its sum caption keeps the spaced 合        计.
const LedgerSide SalesSide{
    false,
    "ypck", "出库日期", "出库数量", "出库单价", "客户", "出库人",
    Names::CustomerType,
    "出货日期", "出货数量", "出货单价", "出货人",
    "销售出货", "销售退货",
    "销售单价", "出货数量", "出货日期", "出货人",
    "出货",
    "客户",
    "商品大类", "商品名称", "合        计",
    "出货登记成功！", "删除出库记录成功！",
    "仅显示销售出货记录", "将销售出货记录和销售退货记录一起显示",
    "设置销售界面默认显示记录范围",
    "全部记录", "客户还款(F7)", "客户欠款还款统计", "导入/出EXCEL(F8)", "新添客户(F12)", "客户管理",
    "xschcolumn.ini", "xsthcolumn.ini",
    "XSDJ.chm", "XSTHDJ.chm", "商品销售单", "商品销售退货单",
    "xsbb.chm", "xsthbb.chm", "销售出货报表", "销售退货报表",
    RangeList::Sales,
    &MainState::SalesMode,
    Opener::SalesGoods, Opener::SalesGoodsMenu, Opener::SalesReturn, Opener::CustomerRepays, Opener::CustomerArrearsFromSales, Opener::CustomersFromSales,
    {
        "SalesSheet", "spSkinGroupBox13", "CEdit_productmoney", "CEdit_productcount", "CEdit_sumHJ", "panqk",
        "CEdit_sum", "lxsyf", "lxsqk", "edqkje",
        "cEdit_Date", "Com_Kh", "Com_chr", "Com_xck", "memo_ck", "Labkc",
        "spSkinLabel11", "spSkinLabel12", "spSkinLabel10", "spSkinLabel49", "spSkinLabel52",
        "cButton_in", "cButton_del", "BtnEditCK", "cButton_find", "But_findall", "btnhyhk", "Btn_ExcelcK",
        "cButton_spint", "sbxschsjbb", "But_FCode", "spSkinButton13", "ADDCKXS", "btkhgl",
        "POPXSJL", "POPKHHK",
        { "qbxsjl", "jrxsjl", "byxsjl", "bnxsjl", "syxsjl", "qnxsjl", "xsmrfw" },
        "Panel_find", "PLCHandTH", "RGJCH", "RGCHandTH", "RBQK",
        "Com_productClass2", "Com_product2", "Com_model2", "Com_number2", "EDDJH", "Com_Kh1", "Com_chr1", "BZXS",
        "Com_xck1",
        "RB_SeltimeType", "com_selday", "com_seltime", "xscbbcomyear", "DateEditFromCH", "DateEditToCH",
        "But_find", "But_findcancel", "spSkinButton5",
        "GPXS", "DBGridEh2",
    },
};

} // namespace

// Picks a side by the flag: true gives the purchase table, false the sales one. The reference is
// to a namespace-scope constant, so callers may keep it for the whole run. The entry check, the
// store, the delete question, the delete and the record list all reach their side through this
// call.
const LedgerSide &Side(bool purchase) { return purchase ? PurchaseSide : SalesSide; }
