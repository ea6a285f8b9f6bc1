// The partner sheet and the quick-add window show a partner's card in boxes of the same names;
// this reads what was typed into them.
#pragma once

#include "data/UPartners.h"

template <class Card>
Partners::Fields TypedPartnerFields(const Card &c)
{
    Partners::Fields f;
    f.name = c.EdPeoName->text();
    f.contact = c.EdPeoContPeoname->text();
    f.company = c.EdPeoCompanyname->text();
    f.tel = c.EdPeoTel->text();
    f.mobile = c.EdPeomobil->text();
    f.email = c.EdPeoEmail->text();
    f.fax = c.EdPeofax->text();
    f.address = c.MemoPeoAddr->toPlainText();
    f.postcode = c.EdPeopostcode->text();
    f.sex = c.edpeosex->currentText();
    f.job = c.edpeojob->currentText();
    f.qq = c.EdPeoQQ->text();
    f.www = c.EdPeowww->text();
    f.salesman = c.edPeoywy->currentText();
    f.memo = c.MemoPeoMemo->toPlainText();
    return f;
}
