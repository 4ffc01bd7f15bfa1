"""Texts that are known not to verify, each with the reason, and documents
that a slow verifier checks in one text only. An expected failure that starts
to verify fails the run, so that the list stays true."""
import fnmatch

KINDS = ("signed", "signature-in-document", "without-keyinfo-in-document")
IN_DOCUMENT = ("signature-in-document", "without-keyinfo-in-document")

NO_ENTITY_NODES_XMLSEC1 = "xmlsec1 1.2.37 keeps entity reference nodes (even with --xxe), which its canonicaliser rejects"
NO_INTERNAL_SUBSET_XMLDOM = ("xmldom, the parser of xml-crypto, neither expands the internal subset's entities "
                             "nor applies its default attributes")
MONO_REREADS = ("Mono's SignedXml reads the document again from its own OuterXml, which writes a CR in text and a "
                "tab in an attribute value as raw characters: they come back as a line feed and a space")

XML_PREFIX_RENDERED = ("{} renders a declaration of the xml prefix in Canonical XML, which never renders it "
                       "(libxml2 and Santuario leave it out, as the control does)")

OUTSIDE_ROOT = ("the digest covers the root element without the processing instructions around it, as SignedXml "
                "carries it; the original text keeps them")

MONO_EXCLUSIVE_XML_ATTRIBUTES = ("Mono's SignedXml does not verify these documents with xml:lang or xml:space above "
                                 "the signed content in exclusive canonicalisation; xmlsec1, Santuario and libxml2 do")
MONO_BELOW_THE_ROOT = ("Mono's SignedXml does not verify a Signature put below an element that carries xml:id, Id "
                       "or namespace declarations of its own; xmlsec1, Santuario and libxml2 do")
DTD_ID_WITHOUT_DTD = ("SignedXml is the root element alone, without the DOCTYPE that declares the attribute an ID: "
                      "no verifier can find the element of the reference there; the texts put back into the "
                      "original document verify")
EXCLUSIVE_XMLNS_PREFIX = ("xml-security-c 2.0.4's exclusive canonicaliser miscounts attributes whose prefix begins "
                          "with \"xmlns\" (XMLNSX:a, xmlnsx:a), so the digest is not the one that xmlsec1, "
                          "Santuario and libxml2 compute; such prefixes are reserved by Namespaces in XML")

# (verifier or "*", document, kinds, why[, key sources]); without key sources, all of them.
# A document name may be a pattern, and "<document>+<shape>" names a shape of it.
EXPECTED_FAILURES = [
    ("*", "id-declared-by-dtd+id*", ("signed",), DTD_ID_WITHOUT_DTD, ("keyvalue", "x509", "certificate", "digest")),
    # A fault of the signature library (xml-security-c), not of a verifier.
    ("*", "prefixes-differing-in-case+*exc", KINDS, EXCLUSIVE_XMLNS_PREFIX,
     ("keyvalue", "x509", "certificate", "digest")),
    # The control's own choice: SignedXml is the root element alone, so the
    # digest leaves out the processing instructions outside the root too. A
    # signature put back into a text that keeps them cannot verify, and the
    # digest is not that of the original's canonical form.
    ("*", "comments-and-pis-outside-root", IN_DOCUMENT, OUTSIDE_ROOT, ("keyvalue", "x509", "certificate", "digest")),
    ("c14n", "comments-and-pis-outside-root", ("signed",), OUTSIDE_ROOT, ("digest",)),
    # The verifiers' own limits, where the other verifiers check the same text.
    ("xmlsec1", "doctype-internal-subset", IN_DOCUMENT, NO_ENTITY_NODES_XMLSEC1),
    ("xmlsec1", "doctype-external-and-internal-subset", IN_DOCUMENT, NO_ENTITY_NODES_XMLSEC1),
    ("xmlsec1", "entity-with-carriage-return", IN_DOCUMENT, NO_ENTITY_NODES_XMLSEC1),
    ("xmlsec1", "doctype-default-attributes", IN_DOCUMENT,
     "xmlsec1 1.2.37 does not apply the internal subset's default attributes (even with --xxe)"),
    ("xml-crypto", "doctype-internal-subset", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "doctype-external-and-internal-subset", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "doctype-default-attributes", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "entity-with-carriage-return", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "prefixes-differing-in-case", KINDS,
     "xml-crypto orders namespace declarations by locale, not by code point (xmlns:XmlNs before xmlns:XMLNSX)"),
    ("xml-crypto", "namespace-names-beginning-one-another", KINDS,
     "xml-crypto orders attributes by namespace name and local name joined, so q:a in urn:example:ab comes "
     "before p:c in urn:example:a; xmlsec1, Santuario, Mono and libxml2 order by namespace name first"),
    ("mono", "character-references", KINDS, MONO_REREADS),
    ("mono", "escaped-characters-in-attributes", KINDS, MONO_REREADS),
    ("mono", "large-document", KINDS, MONO_REREADS),
    ("mono", "entity-with-carriage-return", KINDS, MONO_REREADS),
    # In the other forms the internal subset gives the defaulted tab again.
    ("mono", "doctype-default-attributes", ("signed",), MONO_REREADS),
    ("mono", "xml-prefix-declared-on-root", KINDS, XML_PREFIX_RENDERED.format("Mono's canonicaliser")),
    ("mono", "xml-prefix-declared-inside", KINDS, XML_PREFIX_RENDERED.format("Mono's canonicaliser")),
    ("xml-crypto", ("xml-prefix-declared-on-root", "*+*exc"), KINDS, XML_PREFIX_RENDERED.format("xml-crypto")),
    ("xml-crypto", ("xml-prefix-declared-inside", "*+*exc"), KINDS, XML_PREFIX_RENDERED.format("xml-crypto")),
    ("mono", ("xml-lang-deeper-only", "*+*exc"), KINDS,
     "Mono's canonicaliser leaves out an empty xml:lang=\"\" attribute"),
    # The other shapes where a verifier falls short, where the others verify the same texts.
    ("mono", "*+*c14n11", KINDS, "Mono's SignedXml knows no C14N 1.1 (\"Unknown transform\")"),
    ("xml-crypto", "*+*c14n11", KINDS, "xml-crypto knows no C14N 1.1"),
    ("mono", "xml-id+id*", KINDS, "Mono's SignedXml finds no element by xml:id (\"Malformed reference element\")"),
    ("xml-crypto", "id-declared-by-dtd+id*", IN_DOCUMENT,
     "xml-crypto looks for Id, ID and id attributes only, not for the DTD's ID attributes"),
    ("mono", "id-declared-by-dtd+id*", IN_DOCUMENT,
     "Mono's SignedXml finds no element by an ID attribute of the DTD (\"Malformed reference element\")"),
    ("mono", "xml-lang-and-space+exc", KINDS, MONO_EXCLUSIVE_XML_ATTRIBUTES),
    ("mono", "id-on-deep-element+*exc", KINDS, MONO_EXCLUSIVE_XML_ATTRIBUTES),
    ("mono", "doctype-default-attributes+exc", IN_DOCUMENT, MONO_REREADS),
    ("mono", "xml-id+*location", KINDS, MONO_BELOW_THE_ROOT),
    ("mono", "ubl-invoice-prefixes-on-the-way-down+location", KINDS, MONO_BELOW_THE_ROOT),
    ("mono", "earlier-signature-by-id+id-location", KINDS, MONO_BELOW_THE_ROOT),
    ("c14n", "entity-with-carriage-return", KINDS,
     "libxml2 turns the CR LF of an entity's replacement text (from &#13;&#10;) into a line feed; "
     "the control's parser and Santuario's keep the CR",
     ("digest",)),
]

# (verifier, document) -> ((certificate, kind, key source), why)
REDUCED = {
    ("xml-crypto", "large-document"): (("rsa1024", "signed", "certificate"),
                                       "xml-crypto takes over a minute for a document of a few MB"),
}


def expected_failure(verifier, document, kind, source):
    """The reason why this check is known to fail, or None. A document signed
    in another shape is "<document>+<shape>": an entry without a shape holds
    for every shape of its document, and "*" stands for any document."""
    for who, name, kinds, why, *sources in EXPECTED_FAILURES:
        # (document, shapes where it does not hold)
        name, unless = name if isinstance(name, tuple) else (name, None)
        checked = document if "+" in name else document.split("+")[0]
        if unless and fnmatch.fnmatchcase(document, unless):
            continue
        if (who in ("*", verifier) and fnmatch.fnmatchcase(checked, name) and kind in kinds
                and (not sources or source in sources[0])):
            return why
    return None
