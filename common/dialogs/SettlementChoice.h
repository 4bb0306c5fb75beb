#pragma once

#include <QString>

#include <functional>

class TVantDBGrid;

// What the settlements tabs of both programs do when a settlement's address is chosen from the
// region tree, and where they import settlements.

// Opens the region tree (frmTreeKLADR) under the grid's current cell, the cell's width wide and
// 300 pixels high (above the cell when it would not fit below), with code selected; chosen gets
// the code picked there.
void ShowTreeUnderCell(TVantDBGrid* grid, const QString& code, std::function<void(const QString& code)> chosen);

// True (after the message "Введите населенный пункт, отвечающий выбранному району!!!") when the
// address frame's code names a district and code lies in another one.
bool RefuseOtherDistrict(const QString& frameCode, const QString& code);

// Settlements are imported under the region, a district, or a city directly under the region;
// never under a single locality, and not without an address.
bool MayLoadSettlementsUnder(const QString& frameCode);
