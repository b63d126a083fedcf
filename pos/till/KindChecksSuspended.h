// While the till's own checks stand in for the kind's, the kind's checks and labels are set aside
// so that the document's save only writes (a stored document held in its approval state first,
// the sets together, the counter); they come back when this goes out of scope.
#pragma once

#include "GoodsDocument.h"

namespace till {

class KindChecksSuspended {
public:
    explicit KindChecksSuspended(DocKind& kind)
        : kind_(kind), prepareHeader_(std::move(kind.prepareHeader)), headerCheck_(std::move(kind.headerCheck)),
          lineCheck_(std::move(kind.lineCheck)), askingLineCheck_(std::move(kind.askingLineCheck)),
          closingCheck_(std::move(kind.closingCheck)), partner_(kind.partnerLabel), department_(kind.departmentLabel),
          buyer_(kind.buyerLabel), linesRequired_(kind.linesRequired)
    {
        kind.prepareHeader = nullptr;
        kind.headerCheck = nullptr;
        kind.lineCheck = nullptr;
        kind.askingLineCheck = nullptr;
        kind.closingCheck = nullptr;
        kind.partnerLabel.clear();
        kind.departmentLabel.clear();
        kind.buyerLabel.clear();
        kind.linesRequired = false;
    }
    ~KindChecksSuspended()
    {
        kind_.prepareHeader = std::move(prepareHeader_);
        kind_.headerCheck = std::move(headerCheck_);
        kind_.lineCheck = std::move(lineCheck_);
        kind_.askingLineCheck = std::move(askingLineCheck_);
        kind_.closingCheck = std::move(closingCheck_);
        kind_.partnerLabel = partner_;
        kind_.departmentLabel = department_;
        kind_.buyerLabel = buyer_;
        kind_.linesRequired = linesRequired_;
    }
    KindChecksSuspended(const KindChecksSuspended&) = delete;
    KindChecksSuspended& operator=(const KindChecksSuspended&) = delete;

private:
    DocKind& kind_;
    decltype(DocKind::prepareHeader) prepareHeader_;
    decltype(DocKind::headerCheck) headerCheck_;
    decltype(DocKind::lineCheck) lineCheck_;
    decltype(DocKind::askingLineCheck) askingLineCheck_;
    decltype(DocKind::closingCheck) closingCheck_;
    QString partner_, department_, buyer_;
    bool linesRequired_;
};

}  // namespace till
