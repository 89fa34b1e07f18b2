#include "FindScript.h"

#include <QCryptographicHash>

namespace dorvina {
namespace {

// Text-range layer, installed only when the browser lacks createTextRange.
//
// Model: the text of the body is the concatenation of its text nodes in document order
// (script, style and similar contents left out), with one line feed standing for each line
// break or block boundary that is not already next to white space, so that words in different
// paragraphs or table cells do not run together. A range is a pair of offsets into that text.
// The text and its node map are cached and dropped on any change of the document.
//
// findText(str): searches forward from the range's start; a non-empty range limits the match
// to its extent, a collapsed one searches to the end of the body. Letters match regardless of
// case, a run of white space in str matches any run of white space in the text, every other
// character matches itself. On success the range becomes the match.
//
// The body and new ranges are had through the document's own interface, taken before any of
// the page's markup: an element of the page named "body" or "createRange" stands for that
// name on the document, and would otherwise stop the find.
const char kTextRangeLayer[] = R"JS(
var pageBody = (function () {
  var get = Object.getOwnPropertyDescriptor(Document.prototype, "body").get;
  return function () { return get.call(document); };
})();

(function () {
  if (typeof HTMLBodyElement == "undefined" || HTMLBodyElement.prototype.createTextRange)
    return;
  var newRange = Document.prototype.createRange;

  var skipped = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|TITLE|TEXTAREA|SELECT)$/;
  var breaking = /^(BR|HR|P|DIV|PRE|BLOCKQUOTE|CENTER|ADDRESS|H[1-6]|UL|OL|LI|DL|DT|DD|TABLE|CAPTION|THEAD|TBODY|TFOOT|TR|TD|TH)$/;
  var cache = null;
  var watching = false;

  function textIndex() {
    var body = pageBody();
    if (cache && cache.body === body)
      return cache;
    var parts = [], nodes = [], starts = [], ends = [], length = 0, last = "\n";
    function cut() {
      if (!/\s/.test(last)) { parts.push("\n"); length += 1; last = "\n"; }
    }
    function walk(parent) {
      for (var n = parent.firstChild; n; n = n.nextSibling) {
        if (n.nodeType == 3) {
          var data = n.data;
          if (!data.length)
            continue;
          nodes.push(n); starts.push(length); parts.push(data);
          length += data.length; ends.push(length);
          last = data.charAt(data.length - 1);
        } else if (n.nodeType == 1 && !skipped.test(n.nodeName)) {
          var block = breaking.test(n.nodeName);
          if (block) cut();
          walk(n);
          if (block) cut();
        }
      }
    }
    if (body)
      walk(body);
    if (!watching && window.MutationObserver) {
      new MutationObserver(function () { cache = null; }).observe(document,
          { childList: true, subtree: true, characterData: true });
      watching = true;
    }
    cache = { body: body, text: parts.join(""), nodes: nodes, starts: starts, ends: ends };
    return cache;
  }

  // Index of the first text node that ends after the given offset.
  function nodeAt(index, offset) {
    var lo = 0, hi = index.ends.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (index.ends[mid] > offset) hi = mid; else lo = mid + 1;
    }
    return lo;
  }

  function domRange(start, end) {
    var index = textIndex();
    if (end <= start)
      return null;
    var first = nodeAt(index, start), last = nodeAt(index, end - 1);
    if (last >= index.nodes.length)
      return null;
    var range = newRange.call(document);
    range.setStart(index.nodes[first], Math.max(0, start - index.starts[first]));
    range.setEnd(index.nodes[last], Math.max(0, end - index.starts[last]));
    return range;
  }

  function pattern(str) {
    var words = str.split(/\s+/);
    for (var i = 0; i < words.length; i++)
      words[i] = words[i].replace(/[\\^$.*+?()[\]{}|\/-]/g, "\\$&");
    return words.join("\\s+");
  }

  function TextRange(start, end) { this.start = start; this.end = end; }

  TextRange.prototype.getBookmark = function () {
    return this.start + "," + this.end;
  };

  TextRange.prototype.moveToBookmark = function (bookmark) {
    var parts = /^(\d+),(\d+)$/.exec(String(bookmark));
    if (!parts)
      return false;
    this.start = Number(parts[1]);
    this.end = Number(parts[2]);
    return true;
  };

  TextRange.prototype.collapse = function (toStart) {
    if (toStart === undefined || toStart) this.end = this.start; else this.start = this.end;
  };

  TextRange.prototype.findText = function (str) {
    str = String(str);
    if (!str.length)
      return false;
    var text = textIndex().text;
    var limit = this.start == this.end ? text.length : Math.min(this.end, text.length);
    var expression = new RegExp(pattern(str), "gi");
    expression.lastIndex = this.start;
    var match = expression.exec(text);
    if (!match || match.index + match[0].length > limit)
      return false;
    this.start = match.index;
    this.end = match.index + match[0].length;
    return true;
  };

  TextRange.prototype.select = function () {
    var range = domRange(this.start, this.end), selection = window.getSelection();
    if (!range || !selection)
      return;
    selection.removeAllRanges();
    selection.addRange(range);
    var box = range.getBoundingClientRect(), width = window.innerWidth, height = window.innerHeight;
    var dx = box.left < 0 || box.right > width ? (box.left + box.right - width) / 2 : 0;
    var dy = box.top < 0 || box.bottom > height ? (box.top + box.bottom - height) / 2 : 0;
    if (dx || dy)
      window.scrollBy(dx, dy);
  };

  HTMLBodyElement.prototype.createTextRange = function () {
    return new TextRange(0, textIndex().text.length);
  };
})();
)JS";

// The match found is the selection, which the browser draws pale grey while the find bar
// has the focus. From a find until the reader presses a mouse button in the page (to select
// something of their own), the selection is drawn dark on orange, focused or not. The sheet is
// added while the page is read, before the text is first indexed, and the mark is a class of
// the root element: neither touches what the find searches.
const char kFoundMark[] = R"JS(
var markFound = (function () {
  var root = Object.getOwnPropertyDescriptor(Document.prototype, "documentElement").get;
  var mark = "dorvina-found";
  var style = Document.prototype.createElement.call(document, "style");
  style.textContent = "html." + mark + " ::selection, html." + mark + "::selection " +
      "{ background-color: #ff9632 !important; color: #000000 !important; }";
  root.call(document).appendChild(style);
  EventTarget.prototype.addEventListener.call(document, "mousedown", function () {
    root.call(document).classList.remove(mark);
  }, true);
  return function () { root.call(document).classList.add(mark); };
})();
)JS";

// The page's find state and functions. TRange is made when the page has loaded, or by the
// first findString call if that comes earlier.
const char kFindFunctions[] = R"JS(
var TRange = null;
var strFound;
var bookmark = new Array();
var finds = 0;

function initFindRange() {
  if (TRange == null && pageBody())
    TRange = pageBody().createTextRange();
}
if (document.readyState == "loading")
  document.addEventListener("DOMContentLoaded", initFindRange);
else
  initFindRange();

function findString(str) {
  initFindRange();
  bookmark[finds] = TRange.getBookmark();
  if (TRange != null) {
    TRange.collapse(false);
    strFound = TRange.findText(str);
  }
  if (TRange == null || strFound == 0) {
    TRange = pageBody().createTextRange();
    strFound = TRange.findText(str);
  }
  if (strFound) {
    TRange.select();
    markFound();
    finds = finds + 1;
  }
  if (!strFound)
    alert(")JS";

// The not-found message on either side of the term, written with the Arabic yeh U+064A that
// windows-1256 carries.
const char16_t kNotFoundHead[] = u"\u0639\u0628\u0627\u0631\u062A'";
const char16_t kNotFoundTail[] = u"'\u064A\u0627\u0641\u062A \u0646\u0634\u062F!  ";

const char kFindFunctionsTail[] = R"JS(");
}

function findStringprv(str) {
  if (finds < 2)
    return;
  finds = finds - 2;
  TRange.moveToBookmark(bookmark[finds]);
  findString(str);
}
)JS";

// The text inside the script element.
const QString& findScriptText()
{
    static const QString text =
        QLatin1String(kTextRangeLayer) + QLatin1String(kFoundMark) + QLatin1String(kFindFunctions)
        + QString::fromUtf16(kNotFoundHead) + QStringLiteral("\" + str + \"")
        + QString::fromUtf16(kNotFoundTail) + QLatin1String(kFindFunctionsTail);
    return text;
}

} // namespace

QString findScript()
{
    static const QString script =
        QStringLiteral("<SCRIPT TYPE=\"text/javascript\" LANGUAGE=\"JavaScript\">")
        + findScriptText() + QStringLiteral("</script>");
    return script;
}

QString pagePolicy()
{
    // A script's digest is taken over the UTF-8 form of its text as the browser decoded it;
    // every character of the script exists in windows-1256, so the page's text comes back
    // as written here.
    static const QString policy =
        QStringLiteral("default-src 'none'; script-src 'sha256-%1'; style-src 'unsafe-inline'; "
                       "img-src data:; base-uri 'none'; form-action 'none'")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(findScriptText().toUtf8(), QCryptographicHash::Sha256)
                    .toBase64()));
    return policy;
}

QString pagePolicyElement()
{
    return QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") + pagePolicy()
           + QStringLiteral("\">");
}

} // namespace dorvina
