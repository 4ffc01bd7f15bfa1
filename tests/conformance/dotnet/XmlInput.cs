// Reads a document as the signer does: the internal subset applied, no
// external subset or entity fetched, and every white-space node kept.
using System.Xml;

static class XmlInput
{
    public static XmlDocument Load(string file)
    {
        var settings = new XmlReaderSettings { DtdProcessing = DtdProcessing.Parse, XmlResolver = null };
        var document = new XmlDocument { PreserveWhitespace = true, XmlResolver = null };
        using (XmlReader reader = XmlReader.Create(file, settings))
            document.Load(reader);
        return document;
    }
}
