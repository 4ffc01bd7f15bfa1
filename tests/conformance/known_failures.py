"""Texts that are known not to verify, each with the reason, and documents
that a slow verifier checks in one text only. An expected failure that starts
to verify fails the run, so that the list stays true."""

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

# (verifier or "*", document, kinds, why[, key sources]); without key sources, all of them.
EXPECTED_FAILURES = [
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
    ("xml-crypto", "xml-prefix-declared-on-root", KINDS, XML_PREFIX_RENDERED.format("xml-crypto")),
    ("xml-crypto", "xml-prefix-declared-inside", KINDS, XML_PREFIX_RENDERED.format("xml-crypto")),
    ("mono", "xml-lang-deeper-only", KINDS, "Mono's canonicaliser leaves out an empty xml:lang=\"\" attribute"),
    ("c14n", "entity-with-carriage-return", KINDS,
     "libxml2 turns the CR LF of an entity's replacement text (from &#13;&#10;) into a line feed; "
     "the control's parser and Santuario's keep the CR",
     ("digest",)),
]

# The ECDSA columns: verifiers without ECDSA, which are not run on them, and
# key sources that a verifier cannot read for an elliptic-curve key, which it
# is not asked for (the other verifiers check them).
NO_ECDSA = {
    "xml-crypto": "xml-crypto has no ECDSA signature methods (RSA and HMAC only)",
    "mono": "Mono's SignedXml knows no ECDSA SignatureMethod",
}
ECDSA_UNREAD_SOURCES = {
    "xmlsec1": (("keyvalue",), "xmlsec1 1.2.37 reads no dsig11:ECKeyValue (xmlsec 1.3 does); Santuario reads it"),
}

# (verifier, document) -> ((certificate, kind, key source), why)
REDUCED = {
    ("xml-crypto", "large-document"): (("rsa1024", "signed", "certificate"),
                                       "xml-crypto takes over a minute for a document of a few MB"),
}


def expected_failure(verifier, document, kind, source):
    """The reason why this check is known to fail, or None."""
    for who, name, kinds, why, *sources in EXPECTED_FAILURES:
        if who in ("*", verifier) and name == document and kind in kinds and (not sources or source in sources[0]):
            return why
    return None
