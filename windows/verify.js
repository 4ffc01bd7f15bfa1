// Checks the signatures of an XML document with the control's Verify.
//   cscript //nologo verify.js document.xml [--no-trust]
// The document is read as UTF-8, or as UTF-16 when it starts with a UTF-16
// byte order mark, as sign.js reads it. Prints one block for each
// Signature of the document, in document order: whether it is valid (and
// if not, why), its signer, the signer's SHA-1 thumbprint, the signature
// method, whether the signer's certificate is trusted, XAdES's signing time
// and policy when the signature has them, and each reference with the path
// of what it covers (the signer and the method where they are known).
// --no-trust checks the signatures without asking whether their
// certificates chain to a trusted root.
//
// The control runs with ShowErrors false: no box waits for anyone, and its
// LastError is written to standard error. Exit status:
//   0 every signature valid (and trusted)   5 the document cannot be checked:
//   1 a file or the control is missing,       not well-formed, beyond the
//     or the file could not be read           limits, or no signature in it
//   2 usage                                 6 a signature is invalid
//                                           7 valid, but a signer not trusted
//
// The file is read byte for byte through ADODB.Stream, its bytes carried as
// hexadecimal text by MSXML, on any ANSI code page; the UTF-8 and UTF-16
// decoding is done here. Where ADODB.Stream cannot be used (Wine), it is
// read through Scripting.FileSystemObject in its ANSI mode instead, which
// maps bytes to text through code page 1252 and so needs that code page.

var Exit = {failed: 1, usage: 2, notChecked: 5, invalid: 6, notTrusted: 7};
var ForReading = 1;
var AnsiFormat = 0;
var adTypeBinary = 1;

// Code page 1252 at 0x80-0x9F; the other bytes map to the same code point.
var cp1252High = [
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178];

function say(line) {
    WScript.Echo(line);
}

function fail(message, status) {
    var line = "verify.js: " + message;
    // Some script hosts (Wine's cscript among them) have no StdErr.
    try {
        WScript.StdErr.WriteLine(line);
    } catch (e) {
        WScript.Echo(line);
    }
    WScript.Quit(status);
}

// Byte-exact reading through ADODB.Stream, or null where it cannot be used.
function adodbFiles() {
    try {
        var probe = new ActiveXObject("ADODB.Stream");
        probe.Type = adTypeBinary;
        var node = new ActiveXObject("Msxml2.DOMDocument.3.0").createElement("bytes");
        node.dataType = "bin.hex";
    } catch (e) {
        return null;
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
            var node = new ActiveXObject("Msxml2.DOMDocument.3.0").createElement("bytes");
            node.dataType = "bin.hex";
            node.nodeTypedValue = data;
            var hex = node.text;
            var bytes = new Array(hex.length / 2);
            for (var i = 0; i < bytes.length; i++)
                bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
            return bytes;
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

// Byte-exact reading through the FileSystemObject's ANSI mode on code page 1252.
function ansiFiles(fso) {
    requireCodePage1252();
    return {
        read: function (path) {
            var stream;
            try {
                if (fso.GetFile(path).Size == 0)
                    return [];
                stream = fso.OpenTextFile(path, ForReading, false, AnsiFormat);
            } catch (e) {
                fail("cannot read " + path + " (" + e.message + ")", Exit.failed);
            }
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

var usage = "usage: cscript //nologo verify.js document.xml [--no-trust]";

function parseArguments() {
    var args = WScript.Arguments;
    var options = {trust: true, files: []};
    for (var i = 0; i < args.length; i++) {
        if (args(i) == "--no-trust")
            options.trust = false;
        else
            options.files.push(args(i));
    }
    if (options.files.length != 1)
        fail(usage, Exit.usage);
    return options;
}

// VerificationReport: a line per signature, its columns separated by tabs:
// number, valid or invalid, reason, subject, thumbprint, method, trust,
// signing time, policy, then one column per reference.
function readReport(report) {
    var signatures = [];
    var lines = report.split("\r\n");
    for (var i = 0; i < lines.length; i++) {
        if (lines[i] == "")
            continue;
        var columns = lines[i].split("\t");
        signatures.push({
            number: columns[0], state: columns[1], reason: columns[2], subject: columns[3],
            thumbprint: columns[4], method: columns[5], trust: columns[6], signingTime: columns[7],
            policy: columns[8], references: columns.slice(9)
        });
    }
    return signatures;
}

function printSignature(signature) {
    say("signature " + signature.number + ": " + signature.state +
        (signature.reason ? ": " + signature.reason : ""));
    // The signer is known once a key verified the signature value (or, when
    // it did not, the certificate that the signature names).
    if (signature.subject)
        say("  signer:       " + signature.subject);
    if (signature.thumbprint)
        say("  thumbprint:   " + signature.thumbprint);
    if (signature.method)
        say("  method:       " + signature.method);
    say("  trust:        " + signature.trust);
    if (signature.signingTime)
        say("  signing time: " + signature.signingTime);
    if (signature.policy)
        say("  policy:       " + signature.policy);
    for (var i = 0; i < signature.references.length; i++)
        say("  reference:    " + signature.references[i]);
}

// Invalid before untrusted: a signature that does not hold says nothing of its signer.
function outcome(signatures) {
    if (signatures.length == 0)
        return Exit.notChecked;
    var status = 0;
    for (var i = 0; i < signatures.length; i++) {
        if (signatures[i].state != "valid")
            return Exit.invalid;
        if (signatures[i].trust != "trusted" && signatures[i].trust != "not checked")
            status = Exit.notTrusted;
    }
    return status;
}

function main() {
    var options = parseArguments();
    var document = options.files[0];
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
    control.VerifyTrust = options.trust;
    var verified = control.Verify(text);
    var signatures = readReport(control.VerificationReport);
    for (var i = 0; i < signatures.length; i++)
        printSignature(signatures[i]);
    if (!verified)
        fail(control.LastError, outcome(signatures) || Exit.invalid);
}

main();
