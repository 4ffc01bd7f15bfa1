// Signs an XML document with a certificate of the current user's "MY" store.
//   cscript //nologo sign.js [--algorithm METHOD] document.xml THUMBPRINT [output.xml]
// METHOD: rsa-sha1 (the default), rsa-sha256, rsa-sha512, ecdsa-sha256,
// ecdsa-sha384, ecdsa-sha512 (for an elliptic-curve certificate), or one of
// their SignatureMethod URIs. The document is read as UTF-8, or as UTF-16 when it
// starts with a UTF-16 byte order mark; the signed document is written as
// UTF-8 (without a byte order mark) to output.xml, by default to the
// document's name with ".signed.xml" in place of its extension.
//
// The control runs with ShowErrors false: no box waits for anyone, and its
// LastError is written to standard error. Exit status:
//   0 signed                            3 no certificate with that thumbprint
//   1 a file or the control is missing  4 the certificate's key cannot sign
//     or could not be read or written   5 the document could not be signed
//   2 usage, or an unknown METHOD
//
// Files are read and written byte for byte through ADODB.Stream, their bytes
// carried as hexadecimal text by MSXML, on any ANSI code page; the UTF-8 and
// UTF-16 coding is done here. Where ADODB.Stream cannot be used (Wine), they
// go through Scripting.FileSystemObject in its ANSI mode instead, which maps
// bytes to text through code page 1252 and so needs that code page.

var Exit = {failed: 1, usage: 2, notFound: 3, unusableKey: 4, notSigned: 5};
var ForReading = 1;
var AnsiFormat = 0;
var adTypeBinary = 1;
var adSaveCreateOverWrite = 2;

// Certificate viewers put these into a thumbprint that is copied from them.
// The control drops them (and more) itself; a module of an earlier release,
// still registered, does not.
var invisibleMarks = /[\u200E\u200F\uFEFF\u00A0:]/g;

// The control's texts that mean the certificate's key cannot be used.
var keyFailures = [
    "Can't acquire private key from certificate.",
    "Certificate's key is not an RSA key.",
    "Signature method ",
    "The certificate's key is an elliptic-curve key ",
    "Certificate's private key does not match its public key.",
    "Can't read public key of certificate's private key.",
    "Can't sign with certificate's private key.",
    "The certificate's key provider cannot sign with "];

// Code page 1252 at 0x80-0x9F; the other bytes map to the same code point.
var cp1252High = [
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178];

function fail(message, status) {
    var line = "sign.js: " + message;
    // Some script hosts (Wine's cscript among them) have no StdErr.
    try {
        WScript.StdErr.WriteLine(line);
    } catch (e) {
        WScript.Echo(line);
    }
    WScript.Quit(status);
}

// Byte-exact file access through ADODB.Stream, or null where it cannot be used.
function adodbFiles() {
    try {
        var probe = new ActiveXObject("ADODB.Stream");
        probe.Type = adTypeBinary;
        var node = new ActiveXObject("Msxml2.DOMDocument.3.0").createElement("bytes");
        node.dataType = "bin.hex";
    } catch (e) {
        return null;
    }
    function hexNode() {
        var node = new ActiveXObject("Msxml2.DOMDocument.3.0").createElement("bytes");
        node.dataType = "bin.hex";
        return node;
    }
    return {
        read: function (path) {
            var stream = new ActiveXObject("ADODB.Stream");
            stream.Type = adTypeBinary;
            stream.Open();
            try {
                stream.LoadFromFile(path);
            } catch (e) {
                fail("cannot read " + path + " (" + e.message + ")", Exit.failed);
            }
            var data = stream.Size > 0 ? stream.Read() : null;
            stream.Close();
            if (data === null)
                return [];
            var node = hexNode();
            node.nodeTypedValue = data;
            var hex = node.text;
            var bytes = new Array(hex.length / 2);
            for (var i = 0; i < bytes.length; i++)
                bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
            return bytes;
        },
        write: function (path, bytes) {
            var digits = new Array(bytes.length);
            for (var i = 0; i < bytes.length; i++)
                digits[i] = (bytes[i] < 16 ? "0" : "") + bytes[i].toString(16);
            var stream = new ActiveXObject("ADODB.Stream");
            stream.Type = adTypeBinary;
            stream.Open();
            if (bytes.length > 0) {
                var node = hexNode();
                node.text = digits.join("");
                stream.Write(node.nodeTypedValue);
            }
            try {
                stream.SaveToFile(path, adSaveCreateOverWrite);
            } catch (e) {
                fail("cannot write " + path + " (" + e.message + ")", Exit.failed);
            }
            stream.Close();
        }
    };
}

function requireCodePage1252() {
    var acp = new ActiveXObject("WScript.Shell").RegRead(
        "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage\\ACP");
    if (acp != "1252")
        fail("the ANSI code page is " + acp + "; without ADODB.Stream, byte-exact file access needs code page 1252",
             Exit.failed);
}

// Byte-exact file access through the FileSystemObject's ANSI mode on code page 1252.
function ansiFiles(fso) {
    requireCodePage1252();
    return {
        read: function (path) {
            if (fso.GetFile(path).Size == 0)
                return [];
            var stream = fso.OpenTextFile(path, ForReading, false, AnsiFormat);
            var text = stream.ReadAll();
            stream.Close();
            var fromChar = {};
            for (var i = 0; i < cp1252High.length; i++)
                fromChar[cp1252High[i]] = 0x80 + i;
            var bytes = new Array(text.length);
            for (var j = 0; j < text.length; j++) {
                var code = text.charCodeAt(j);
                bytes[j] = (code >= 0x80 && code < 0xA0) || code > 0xFF ? fromChar[code] : code;
            }
            return bytes;
        },
        write: function (path, bytes) {
            var chars = new Array(bytes.length);
            for (var i = 0; i < bytes.length; i++) {
                var b = bytes[i];
                chars[i] = String.fromCharCode(b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : b);
            }
            var stream = fso.CreateTextFile(path, true, false);
            stream.Write(chars.join(""));
            stream.Close();
        }
    };
}

function decodeUtf16(bytes, start, littleEndian) {
    if ((bytes.length - start) % 2 != 0)
        fail("the UTF-16 document has an odd number of bytes", Exit.failed);
    var chars = [];
    for (var i = start; i < bytes.length; i += 2)
        chars.push(String.fromCharCode(littleEndian ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]));
    return chars.join("");
}

function decodeUtf8(bytes, start) {
    var chars = [];
    var i = start;
    while (i < bytes.length) {
        var b = bytes[i];
        var length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        if (length == 0 || i + length > bytes.length)
            fail("the document is not valid UTF-8 (byte " + i + ")", Exit.failed);
        var code = length == 1 ? b : b & (0xFF >> (length + 1));
        for (var k = 1; k < length; k++) {
            var next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                fail("the document is not valid UTF-8 (byte " + (i + k) + ")", Exit.failed);
            code = code * 64 + (next & 0x3F);
        }
        var least = [0, 0, 0x80, 0x800, 0x10000][length];
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            fail("the document is not valid UTF-8 (byte " + i + ")", Exit.failed);
        if (code >= 0x10000) {
            code -= 0x10000;
            chars.push(String.fromCharCode(0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)));
        } else {
            chars.push(String.fromCharCode(code));
        }
        i += length;
    }
    return chars.join("");
}

function decode(bytes) {
    if (bytes.length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return decodeUtf16(bytes, 2, true);
    if (bytes.length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return decodeUtf16(bytes, 2, false);
    var bom = bytes.length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    return decodeUtf8(bytes, bom ? 3 : 0);
}

function encodeUtf8(text) {
    var bytes = [];
    for (var i = 0; i < text.length; i++) {
        var code = text.charCodeAt(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.length) {
            var low = text.charCodeAt(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i++;
            }
        }
        if (code >= 0xD800 && code < 0xE000)
            fail("the signed document holds an unpaired surrogate", Exit.failed);
        if (code < 0x80) {
            bytes.push(code);
        } else if (code < 0x800) {
            bytes.push(0xC0 | code >> 6, 0x80 | code & 0x3F);
        } else if (code < 0x10000) {
            bytes.push(0xE0 | code >> 12, 0x80 | code >> 6 & 0x3F, 0x80 | code & 0x3F);
        } else {
            bytes.push(0xF0 | code >> 18, 0x80 | code >> 12 & 0x3F, 0x80 | code >> 6 & 0x3F, 0x80 | code & 0x3F);
        }
    }
    return bytes;
}

function defaultOutput(fso, document) {
    var folder = fso.GetParentFolderName(fso.GetAbsolutePathName(document));
    return fso.BuildPath(folder, fso.GetBaseName(document) + ".signed.xml");
}

var usage = "usage: cscript //nologo sign.js [--algorithm rsa-sha1|rsa-sha256|rsa-sha512] " +
    "document.xml THUMBPRINT [output.xml]";

function parseArguments() {
    var args = WScript.Arguments;
    var options = {algorithm: null, files: []};
    for (var i = 0; i < args.length; i++) {
        if (args(i) == "--algorithm") {
            if (i + 1 >= args.length)
                fail(usage, Exit.usage);
            options.algorithm = args(++i);
        } else {
            options.files.push(args(i));
        }
    }
    if (options.files.length < 2 || options.files.length > 3)
        fail(usage, Exit.usage);
    return options;
}

function isKeyFailure(text) {
    for (var i = 0; i < keyFailures.length; i++)
        if (text.indexOf(keyFailures[i]) == 0)
            return true;
    return false;
}

function main() {
    var options = parseArguments();
    var document = options.files[0];
    var thumbprint = options.files[1].replace(invisibleMarks, "");
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    var files = adodbFiles() || ansiFiles(fso);
    if (!fso.FileExists(document))
        fail("no such file: " + document, Exit.failed);
    var text = decode(files.read(document));

    var control;
    try {
        control = new ActiveXObject("Quillforge.PennaLiteCtrl.1");
    } catch (e) {
        fail("the signing control is not registered (" + e.message + ")", Exit.failed);
    }
    control.ShowErrors = false;
    if (options.algorithm !== null) {
        control.SignatureMethod = options.algorithm;
        if (control.LastError != "")
            fail(control.LastError, Exit.usage);
    }
    if (!control.SelectCertificateByThumbprint(thumbprint))
        fail(control.LastError, Exit.notFound);
    if (!control.Sign(text))
        fail(control.LastError, isKeyFailure(control.LastError) ? Exit.unusableKey : Exit.notSigned);
    files.write(options.files.length == 3 ? options.files[2] : defaultOutput(fso, document),
                encodeUtf8(control.SignedXml));
}

main();
