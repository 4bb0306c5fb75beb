#pragma once

#include "common/db/SqlText.h"

#include <QString>

// The meanings the soils tab's ready-made filters and the soil charts look for, and which rows of
// the project's soil classifiers carry them. A project holds the classifiers of its template
// (Pochvy, PriznakiPrigodn, PriznakiDop), with ids of their own: a meaning is found by the name of
// its row, never by a number from another classifier, so that the filters and the charts read
// what the project's own reference tables say.

// A condition on a row of RegPochvy: its soil type (PochvaID) is one that needs liming.
SqlText LimingSoilsCondition();
// A condition on a row of RegPochvy: one of its six additional signs (PriznID1..6) marks it
// drained.
SqlText DrainedSoilsCondition();

// The chart label of a soil's suitability sign: the name its row in PriznakiPrigodn has, or
// "?????" for a soil without a sign or with one the classifier does not hold.
QString SuitabilitySignLabel(const QVariant& signName);
