// The buyer's registration as a clerk types it into the registration window the moment it opens.
#pragma once

#include "KeysIntoFocus.h"
#include "Modal.h"

#include <QTest>

// On the next modal window: the name, identity number, telephone and address, each ended by
// Enter, from the name box on, then Alt+O (确定).
inline void TypeRegistrationOnNextModal()
{
    testkit::onNextModal([](QWidget* d) {
        if (!testkit::ActivateModal(d))
            return;
        testkit::TypeIntoFocus("Li Si", Qt::Key_Return);
        testkit::TypeIntoFocus("110108198507090032", Qt::Key_Return);
        testkit::TypeIntoFocus("13900000000", Qt::Key_Return);
        testkit::TypeIntoFocus("Haidian", Qt::Key_Return);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_O, Qt::AltModifier);
    });
}
