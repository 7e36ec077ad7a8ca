// Fills a PDF form in MuPDF, as a bidder would, and reads back what every field shows. Run by
// the form tests through MuPDF's own script runner (Debian's mupdf-tools, MuPDF 1.21):
//
//   mutool run mupdf_fill.js FORM.pdf '[["EP_1","12,5"],["EP_2",""]]'
//
// Each entry is made in turn with the whole text at once: MuPDF runs the field's keystroke
// script as on commit, its validation, the calculation of every field in the document's
// calculation order and the format scripts, with its own JavaScript engine. An entry the
// keystroke script refuses is reported as an alert and leaves the field as it was, as in the
// viewer. The answer is one line of JSON on standard output:
//
//   {"all": {"EP_1": {"display": "12,50", "value": "12,5"}, ...}, "alerts": ["..."]}
//
// "display" is the text the field's appearance shows, which MuPDF draws anew after the entries
// (through the format script); "value" is the field's stored value. A failure (no such file,
// no such field, a read-only field) gives {"error": "..."} instead.

"use strict";

// The bytes 0x80 to 0x9F of WinAnsiEncoding, where they differ from Latin-1; the other bytes
// are their own code points.
var WinAnsiHigh = {
  0x80: 0x20ac, 0x82: 0x201a, 0x83: 0x0192, 0x84: 0x201e, 0x85: 0x2026, 0x86: 0x2020,
  0x87: 0x2021, 0x88: 0x02c6, 0x89: 0x2030, 0x8a: 0x0160, 0x8b: 0x2039, 0x8c: 0x0152,
  0x8e: 0x017d, 0x91: 0x2018, 0x92: 0x2019, 0x93: 0x201c, 0x94: 0x201d, 0x95: 0x2022,
  0x96: 0x2013, 0x97: 0x2014, 0x98: 0x02dc, 0x99: 0x2122, 0x9a: 0x0161, 0x9b: 0x203a,
  0x9c: 0x0153, 0x9e: 0x017e, 0x9f: 0x0178
};

function Fail(Message) {
  throw new Error(Message);
}

// An entry of a dictionary, or null where there is none (MuPDF gives undefined then).
function Get(Dict, Key) {
  var V = Dict && Dict.isDictionary() ? Dict.get(Key) : null;
  return V && !V.isNull() ? V : null;
}
function IsName(Obj, Name) { return !!Obj && Obj.isName() && Obj.asName() === Name; }
function Text(Obj) { return Obj && Obj.isString() ? Obj.asString() : null; }

// The field's full name: the partial names of it and its parents, joined by ".".
function FullName(Field) {
  var Parts = [];
  for (var F = Field, Depth = 0; F && Depth < 32; F = Get(F, "Parent"), ++Depth) {
    var T = Text(Get(F, "T"));
    if (T !== null) Parts.unshift(T);
  }
  return Parts.join(".");
}

// A value of the field or of the nearest parent that has one.
function Inherited(Field, Key) {
  for (var F = Field, Depth = 0; F && Depth < 32; F = Get(F, "Parent"), ++Depth) {
    var V = Get(F, Key);
    if (V) return V;
  }
  return null;
}

// The strings a content stream shows (Tj, TJ, ' and "), in order, decoded through the font's
// encoding; a move to another line between them starts a new line of the answer.
function ShownText(Bytes, WinAnsi) {
  var N = Bytes.length, I = 0, Out = "", Operands = [], Pending = false;
  function Byte(At) { return Bytes[At]; }
  function Decode(Codes) {
    var S = "";
    for (var K = 0; K < Codes.length; ++K) {
      var C = Codes[K];
      S += String.fromCharCode(WinAnsi && WinAnsiHigh[C] ? WinAnsiHigh[C] : C);
    }
    return S;
  }
  function Literal() {  // at the byte after "("
    var Codes = [], Depth = 1;
    while (I < N) {
      var C = Byte(I++);
      if (C === 0x5c) {  // backslash
        var E = Byte(I++);
        if (E >= 0x30 && E <= 0x37) {
          var V = E - 0x30;
          for (var D = 0; D < 2 && Byte(I) >= 0x30 && Byte(I) <= 0x37; ++D) V = V * 8 + Byte(I++) - 0x30;
          Codes.push(V & 0xff);
        } else if (E === 0x6e) Codes.push(10);
        else if (E === 0x72) Codes.push(13);
        else if (E === 0x74) Codes.push(9);
        else if (E === 0x62) Codes.push(8);
        else if (E === 0x66) Codes.push(12);
        else if (E === 0x0d) { if (Byte(I) === 0x0a) ++I; }  // a line continued
        else if (E !== 0x0a) Codes.push(E);
        continue;
      }
      if (C === 0x28) ++Depth;
      if (C === 0x29 && --Depth === 0) break;
      Codes.push(C);
    }
    return Decode(Codes);
  }
  function Hex() {  // at the byte after "<"
    var Digits = "";
    while (I < N && Byte(I) !== 0x3e) {
      var C = String.fromCharCode(Byte(I++));
      if (/[0-9A-Fa-f]/.test(C)) Digits += C;
    }
    ++I;
    if (Digits.length % 2) Digits += "0";
    var Codes = [];
    for (var K = 0; K < Digits.length; K += 2) Codes.push(parseInt(Digits.substr(K, 2), 16));
    return Decode(Codes);
  }
  function Show(S) {
    if (Pending && Out !== "") Out += "\n";
    Pending = false;
    Out += S;
  }
  while (I < N) {
    var C = Byte(I);
    if (C === 0x28) { ++I; Operands.push(Literal()); continue; }
    if (C === 0x3c && Byte(I + 1) !== 0x3c) { ++I; Operands.push(Hex()); continue; }
    if (C === 0x5b || C === 0x5d) { ++I; Operands.push(String.fromCharCode(C)); continue; }
    if (C <= 0x20 || C === 0x3c || C === 0x3e || C === 0x2f || C === 0x25) {
      if (C === 0x25) while (I < N && Byte(I) !== 0x0a && Byte(I) !== 0x0d) ++I;  // a comment
      ++I;
      continue;
    }
    var Word = "";
    while (I < N && Byte(I) > 0x20 && "()<>[]/%".indexOf(String.fromCharCode(Byte(I))) < 0)
      Word += String.fromCharCode(Byte(I++));
    if (Word === "Tj" || Word === "'" || Word === "\"") {
      if (Word !== "Tj") Pending = true;
      Show(typeof Operands[Operands.length - 1] === "string" ? Operands[Operands.length - 1] : "");
    } else if (Word === "TJ") {
      var S = "";
      for (var K = Operands.lastIndexOf("[") + 1; K < Operands.length; ++K)
        if (Operands[K] !== "]") S += Operands[K];
      Show(S);
    } else if (Word === "Td" || Word === "TD" || Word === "T*" || Word === "Tm") {
      Pending = true;
    }
    // Numbers are operands too, but no show operator reads them.
    if (/^[-+.0-9]/.test(Word)) Operands.push(0);
    else Operands = [];
  }
  return Out;
}

// What the field's normal appearance shows, or "" when it has none.
function Display(Widget) {
  var Normal = Get(Get(Widget, "AP"), "N");
  if (!Normal || !Normal.isStream()) return "";
  var WinAnsi = false;
  var Fonts = Get(Get(Normal, "Resources"), "Font");
  if (Fonts && Fonts.isDictionary())
    Fonts.forEach(function (A, B) {
      // MuPDF 1.21 passes the key first; later versions the value.
      var Font = typeof A === "string" ? B : A;
      if (IsName(Get(Font, "Encoding"), "WinAnsiEncoding")) WinAnsi = true;
    });
  return ShownText(Normal.readStream(), WinAnsi);
}

// Every widget of the document with its field's name: the page's MuPDF widget (in the order
// of the page's annotations, which is the order MuPDF loads them in) and its dictionary.
// Pages receives the loaded pages, whose widgets the entries go to.
function Widgets(Doc, Pages) {
  var All = [];
  for (var P = 0; P < Doc.countPages(); ++P) {
    var Page = Doc.loadPage(P);
    Pages.push(Page);
    var Loaded = Page.getWidgets();
    var Annots = Get(Doc.findPage(P), "Annots");
    var Dicts = [];
    for (var K = 0; Annots && Annots.isArray() && K < Annots.length; ++K) {
      var A = Annots.get(K);
      if (A && IsName(Get(A, "Subtype"), "Widget")) Dicts.push(A);
    }
    if (Dicts.length !== Loaded.length) Fail("page " + (P + 1) + ": MuPDF loaded another set of widgets");
    for (K = 0; K < Dicts.length; ++K) {
      var Name = FullName(Dicts[K]);
      // MuPDF labels a widget by its field's description, else by its own partial name.
      var Label = Text(Inherited(Dicts[K], "TU"));
      if (Label === null) Label = Text(Get(Dicts[K], "T"));
      if (Label !== null && Loaded[K].getLabel() !== Label)
        Fail("page " + (P + 1) + ": widget " + K + " is not the field " + Name);
      All.push({ Name: Name, Widget: Loaded[K], Dict: Dicts[K] });
    }
  }
  return All;
}

function Main(Args) {
  if (Args.length < 1) Fail("usage: mutool run mupdf_fill.js FORM.pdf [SETS]");
  var Sets = Args.length > 1 && Args[1] !== "" ? JSON.parse(Args[1]) : [];
  var Doc = new PDFDocument(Args[0]);
  Doc.enableJS();
  var Alerts = [];
  Doc.setJSEventListener({ onAlert: function (Message) { Alerts.push(String(Message)); } });
  var Pages = [];
  var All = Widgets(Doc, Pages);
  for (var S = 0; S < Sets.length; ++S) {
    var Name = Sets[S][0], Typed = Sets[S][1];
    var Target = null;
    for (var K = 0; K < All.length && !Target; ++K) if (All[K].Name === Name) Target = All[K];
    if (!Target) Fail("no such field: " + Name);
    if (Target.Widget.isReadOnly()) Fail("read-only field: " + Name);
    Target.Widget.setTextValue(Typed);
  }
  // The appearances drawn anew, with the values the entries and calculations left.
  for (var P = 0; P < Pages.length; ++P) Pages[P].update();
  var Fields = {};
  for (K = 0; K < All.length; ++K) {
    if (Fields[All[K].Name]) continue;  // a field's further widgets show the same
    var V = Text(Inherited(All[K].Dict, "V"));
    Fields[All[K].Name] = { display: Display(All[K].Dict), value: V === null ? "" : V };
  }
  return { all: Fields, alerts: Alerts };
}

var Answer;
try {
  Answer = Main(scriptArgs);
} catch (E) {
  Answer = { error: String(E && E.message ? E.message : E) };
}
print(JSON.stringify(Answer));
