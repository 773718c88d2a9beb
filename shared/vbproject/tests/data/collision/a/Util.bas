Attribute VB_Name = "ModA"
Public Function Which() As String
    Which = "A"
End Function
