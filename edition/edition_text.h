// The edition text builder: composes the display text of the Windows
// Vista or Windows Server 2008 edition the program runs on.
#ifndef OSEDITION_EDITION_EDITION_TEXT_H
#define OSEDITION_EDITION_EDITION_TEXT_H

constexpr unsigned EDITION_TEXT_CAPACITY = 256;

// Fills buffer, which must have EDITION_TEXT_CAPACITY cells and need not be
// initialised, with the edition text of the running system. Returns 0 when
// the version cannot be read, the platform is not NT or the version is
// older than 6: buffer is then left unwritten. Returns 1 with a terminated
// text otherwise: empty for versions newer than 6.0; on 6.0 the family
// prefix ("Windows Vista " or "Windows Server 2008 ") followed by the
// edition text of the product code, or the prefix alone when the code has
// no edition text or GetProductInfo is not available.
int BuildEditionText(char *buffer);

#endif
