/*
 * Stores an item's outline level and expansion; measuring is left to subclasses.
 */
#include <ListItem.h>

BListItem::BListItem(uint32 outlineLevel, bool expanded)
    : fOutlineLevel(outlineLevel), fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView*, const BFont*) {}
