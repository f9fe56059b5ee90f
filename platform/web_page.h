// The product's web page: the viewer offers it when it has no texts for the
// year, and the system's list of installed programs shows it.
#pragma once

#define WEB_PAGE_TEXT "https://www.orvola.cz/"
inline const char WebPage[] = WEB_PAGE_TEXT;
// Where the page offers the editions for download.
inline const char DownloadPage[] = WEB_PAGE_TEXT "#download";
