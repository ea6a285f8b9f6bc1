// The names of each side of the ledger: tables, columns, captions, messages, layout files,
// templates and the object names of the purchase and sales sheets' controls, in one table.
#pragma once

#include "data/UJMCSSZ.h"
#include "shell/MainState.h"
#include "shell/Openers.h"

#include <QString>

struct LedgerSide {
    bool purchase;
    // Data.
    const char *table, *dateColumn, *qtyColumn, *priceColumn, *partnerColumn, *operatorColumn;
    QString partnerType;                  // Peotype of this side's partners
    // The goods list's aliases of the dated, counted, priced and entered-by columns.
    const char *goodsDate, *goodsQty, *goodsPrice, *goodsOperator;
    // Captions and texts.
    const char *goodsTitle, *returnTitle;  // 采购进货 / 采购退货
    const char *priceCaption, *qtyCaption, *dateCaption, *operatorCaption;
    const char *word;                      // 进货 / 出货, in the messages of the checks
    const char *partnerCaption;            // 供货商 / 客户
    const char *classCaption, *nameCaption, *sumCaption;
    const char *added, *deleted;           // the success texts of an add and a delete
    const char *goodsOnlyText, *goodsAndReturnsText;
    const char *defaultRangeText;
    const char *allText, *repayText, *repayStatsText, *excelText, *newPartnerText, *partnerSheetText;
    // Layout files and templates: goods, then returns.
    const char *goodsLayout, *returnLayout;
    const char *goodsBill, *returnBill, *goodsBillTitle, *returnBillTitle;
    const char *goodsReport, *returnReport, *goodsReportTitle, *returnReportTitle;
    RangeList rangeList;                   // whose default record range the sheet shows
    // The main window state's mode of this side.
    int MainState::*mode;
    // Openers: goods mode, goods mode from the menu, return mode, repay, repay statistics, partner sheet.
    Opener goodsOpener, goodsMenuOpener, returnOpener, repayOpener, repayStatsOpener, partnerSheetOpener;

    // Object names of the sheet's controls.
    struct Objects {
        const char *sheet, *entryBox, *price, *count, *sum, *paidPanel, *paid, *paidCaption, *arrearsCaption, *arrears;
        const char *date, *partner, *operatorBox, *warehouse, *memo, *stock;
        const char *priceCaption, *countCaption, *dateCaption, *operatorCaption, *findOperatorCaption;
        const char *add, *remove, *edit, *find, *all, *repay, *excel, *print, *design, *findProduct, *newPartner,
            *newWarehouse, *partnerSheet;
        const char *rangeMenu, *repayMenu;
        const char *rangeItems[7];
        const char *findPanel, *choicePanel, *goodsOnly, *goodsAndReturns, *arrearsOnly;
        const char *findClass, *findName, *findSpec, *findCode, *findBill, *findPartner, *findOperator, *findNote,
            *findWarehouse;
        const char *period, *periodDay, *periodMonth, *periodYear, *periodFrom, *periodTo;
        const char *search, *cancelFind, *findAll;
        const char *listBox, *grid;
    } objects;

    QString text(const char *s) const { return QString::fromUtf8(s); }
};

const LedgerSide &Side(bool purchase);
